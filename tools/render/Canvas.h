#pragma once

// The pixels and depths a picture is drawn into, and the two things drawn: triangles of the
// surface and lines over it. Corners are in 1/16 pixel (pixel (i, j) has its centre at
// (16i + 8, 16j + 8), y down); a pixel belongs to the triangles that hold its centre, the edge
// two triangles share to exactly one of them, so a closed surface covers each pixel of its
// outline once and shows no cracks, and every coverage test is exact in integers.

#include <algorithm>
#include <cstdint>
#include <vector>

namespace stlio::detail {

inline constexpr int subpixelBits = 4;

// A corner on the picture: x and y in 1/16 pixel, depth growing towards the viewer. Twelve
// bytes, one for each vertex of the mesh: the triangles' pass reads them at random.
struct ScreenPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    float depth = 0.0f;
};

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
};

// The pixels of a column range and row range that a triangle's box holds: empty for a triangle
// that covers no pixel centre's row or column, so that those are skipped at once.
struct PixelBox {
    int x0 = 0, x1 = -1; // inclusive
    int y0 = 0, y1 = -1;
    bool empty() const noexcept { return x0 > x1 || y0 > y1; }
};

// The first pixel whose centre is at or past `v` (in 1/16 pixel), and the last at or before:
// ceil and floor of (v - 8) / 16, by arithmetic shifts, for negative values too.
inline int firstCentreFrom(std::int32_t v) noexcept {
    return -((-(v - (1 << (subpixelBits - 1)))) >> subpixelBits);
}
inline int lastCentreTo(std::int32_t v) noexcept {
    return (v - (1 << (subpixelBits - 1))) >> subpixelBits;
}

class Canvas {
public:
    Canvas(int width, int height);

    int width() const noexcept { return w; }
    int height() const noexcept { return h; }

    // Inline: it is asked of every triangle, and most of a fine mesh's get no further.
    PixelBox boxOf(const ScreenPoint& a, const ScreenPoint& b,
                   const ScreenPoint& c) const noexcept {
        PixelBox box;
        // Most triangles of a fine mesh hold no pixel centre's column or row: no more is done.
        box.x0 = std::max(0, firstCentreFrom(std::min({a.x, b.x, c.x})));
        box.x1 = std::min(w - 1, lastCentreTo(std::max({a.x, b.x, c.x})));
        if (box.x0 > box.x1)
            return box;
        box.y0 = std::max(0, firstCentreFrom(std::min({a.y, b.y, c.y})));
        box.y1 = std::min(h - 1, lastCentreTo(std::max({a.y, b.y, c.y})));
        return box;
    }

    // The triangle where it is nearer than what is drawn, in the colour (opaque) that
    // `colourOf(context)` makes; at equal depth the first drawn stays. `box` is boxOf(a, b, c),
    // not empty. The colour is asked once, and only where the triangle shows on a pixel: of a
    // fine mesh, many triangles that reach the fill show on none.
    void fillTriangle(ScreenPoint a, ScreenPoint b, ScreenPoint c, const PixelBox& box,
                      Rgba (*colourOf)(const void* context), const void* context);

    // Where the triangle lies more than `bias` behind the surface, `colour` mixed into the kept
    // surface by a third: a shell seen through what hides it.
    void showHiddenTriangle(ScreenPoint a, ScreenPoint b, ScreenPoint c, const PixelBox& box,
                            Rgba colour, double bias);

    // Keeps the surface as drawn so far, which the faded stretches of lines and the hidden
    // triangles are mixed into; before either is drawn.
    void keepSurface() { surface = pixels; }

    // A line from a to b. Where it lies within `bias` behind the surface or nearer, `thickness`
    // pixels wide in `colour`; where the surface hides it (`hidden`), one pixel wide, mixed half
    // into the kept surface. Each pass draws only its own stretches.
    void drawLine(const ScreenPoint& a, const ScreenPoint& b, Rgba colour, int thickness,
                  double bias, bool hidden);

    void setPixel(int x, int y, Rgba colour) noexcept;
    std::vector<std::uint8_t> takePixels() { return std::move(pixels); }

private:
    int w;
    int h;
    std::vector<std::uint8_t> pixels; // RGBA, rows from the top
    std::vector<std::uint8_t> surface;
    // -infinity where nothing is drawn. A float, the corners' own precision: half the memory of a
    // double to clear and to read.
    std::vector<float> depths;
};

} // namespace stlio::detail
