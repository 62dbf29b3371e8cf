#include "Canvas.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>

namespace stlio::detail {

namespace {

constexpr std::int64_t half = std::int64_t{1} << (subpixelBits - 1);

// The edge function of a to b at p: positive on the inner side of a triangle wound so that its
// three are positive inside.
std::int64_t edgeAt(const ScreenPoint& a, const ScreenPoint& b, std::int64_t px,
                    std::int64_t py) noexcept {
    return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
}

// A pixel centre on an edge belongs to the triangle for which the edge runs down (or, level,
// leftwards); the triangle across the edge runs it the other way and does not take it.
std::int64_t tieBias(const ScreenPoint& a, const ScreenPoint& b) noexcept {
    const std::int64_t dy = b.y - a.y;
    const std::int64_t dx = b.x - a.x;
    return dy > 0 || (dy == 0 && dx < 0) ? 0 : -1;
}

} // namespace

Canvas::Canvas(int width, int height)
    : w(width), h(height), pixels(4 * static_cast<std::size_t>(width) * height, 0),
      depths(static_cast<std::size_t>(width) * height, -std::numeric_limits<float>::infinity()) {}

namespace {

// Calls `at(index, depth)` for each pixel whose centre the triangle holds.
template <typename Visit>
void walkTriangle(ScreenPoint a, ScreenPoint b, ScreenPoint c, const PixelBox& box, int width,
                  Visit&& at) {
    std::int64_t area = edgeAt(a, b, c.x, c.y);
    if (area == 0)
        return; // seen edge-on: covers nothing
    if (area < 0) {
        std::swap(b, c);
        area = -area;
    }
    const std::int64_t biasA = tieBias(b, c); // the edge opposite each corner
    const std::int64_t biasB = tieBias(c, a);
    const std::int64_t biasC = tieBias(a, b);
    const std::int64_t step = std::int64_t{1} << subpixelBits;
    const std::int64_t px0 = box.x0 * step + half;
    // Along a row each edge function changes by a constant.
    const std::int64_t da = -(c.y - b.y) * step;
    const std::int64_t db = -(a.y - c.y) * step;
    const std::int64_t dc = -(b.y - a.y) * step;
    for (int y = box.y0; y <= box.y1; ++y) {
        const std::int64_t py = y * step + half;
        std::int64_t wa = edgeAt(b, c, px0, py);
        std::int64_t wb = edgeAt(c, a, px0, py);
        std::int64_t wc = edgeAt(a, b, px0, py);
        std::size_t index = static_cast<std::size_t>(y) * width + box.x0;
        // A row of a triangle is one run of pixels: past its end the row is done.
        bool entered = false;
        for (int x = box.x0; x <= box.x1; ++x, ++index, wa += da, wb += db, wc += dc) {
            if ((wa + biasA) < 0 || (wb + biasB) < 0 || (wc + biasC) < 0) {
                if (entered)
                    break;
                continue;
            }
            entered = true;
            at(index, (static_cast<double>(wa) * a.depth + static_cast<double>(wb) * b.depth +
                       static_cast<double>(wc) * c.depth) /
                          static_cast<double>(area));
        }
    }
}

} // namespace

void Canvas::fillTriangle(ScreenPoint a, ScreenPoint b, ScreenPoint c, const PixelBox& box,
                          Rgba (*colourOf)(const void* context), const void* context) {
    Rgba colour;
    bool made = false;
    walkTriangle(a, b, c, box, w, [&](std::size_t at, double exact) {
        const float depth = static_cast<float>(exact);
        if (!(depth > depths[at]))
            return;
        depths[at] = depth;
        if (!made) {
            colour = colourOf(context);
            made = true;
        }
        std::uint8_t* p = &pixels[4 * at];
        p[0] = colour.r;
        p[1] = colour.g;
        p[2] = colour.b;
        p[3] = colour.a;
    });
}

void Canvas::showHiddenTriangle(ScreenPoint a, ScreenPoint b, ScreenPoint c, const PixelBox& box,
                                Rgba colour, double bias) {
    walkTriangle(a, b, c, box, w, [&](std::size_t at, double depth) {
        if (!(depth + bias < depths[at]))
            return;
        const std::uint8_t* s = &surface[4 * at];
        std::uint8_t* p = &pixels[4 * at];
        p[0] = static_cast<std::uint8_t>((2 * s[0] + colour.r + 1) / 3);
        p[1] = static_cast<std::uint8_t>((2 * s[1] + colour.g + 1) / 3);
        p[2] = static_cast<std::uint8_t>((2 * s[2] + colour.b + 1) / 3);
    });
}

void Canvas::setPixel(int x, int y, Rgba colour) noexcept {
    if (x < 0 || y < 0 || x >= w || y >= h)
        return;
    std::uint8_t* p = &pixels[4 * (static_cast<std::size_t>(y) * w + x)];
    p[0] = colour.r;
    p[1] = colour.g;
    p[2] = colour.b;
    p[3] = colour.a;
}

void Canvas::drawLine(const ScreenPoint& a, const ScreenPoint& b, Rgba colour, int thickness,
                      double bias, bool hidden) {
    const std::int64_t dx = b.x - a.x;
    const std::int64_t dy = b.y - a.y;
    // A sample at most every pixel along the line's longer direction.
    const std::int64_t steps = std::max(std::llabs(dx), std::llabs(dy)) >> subpixelBits;
    const std::int64_t n = steps + 1;
    const int low = -(thickness - 1) / 2;
    const int high = thickness / 2;
    for (std::int64_t i = 0; i <= n; ++i) {
        const std::int64_t x = a.x + dx * i / n;
        const std::int64_t y = a.y + dy * i / n;
        const double depth = a.depth + (static_cast<double>(b.depth) - a.depth) *
                                           static_cast<double>(i) / static_cast<double>(n);
        const std::int64_t cx = x >> subpixelBits;
        const std::int64_t cy = y >> subpixelBits;
        const int from = hidden ? 0 : low;
        const int to = hidden ? 0 : high;
        for (int oy = from; oy <= to; ++oy) {
            for (int ox = from; ox <= to; ++ox) {
                const std::int64_t px = cx + ox;
                const std::int64_t py = cy + oy;
                if (px < 0 || py < 0 || px >= w || py >= h)
                    continue;
                const std::size_t at = static_cast<std::size_t>(py) * w + px;
                const bool behind = depth + bias < depths[at];
                if (behind != hidden)
                    continue;
                std::uint8_t* p = &pixels[4 * at];
                if (!hidden) {
                    p[0] = colour.r;
                    p[1] = colour.g;
                    p[2] = colour.b;
                    p[3] = 255;
                    continue;
                }
                // Mixed into the surface as it was before any line, however often drawn.
                const std::uint8_t* s = &surface[4 * at];
                p[0] = static_cast<std::uint8_t>((s[0] + colour.r + 1) / 2);
                p[1] = static_cast<std::uint8_t>((s[1] + colour.g + 1) / 2);
                p[2] = static_cast<std::uint8_t>((s[2] + colour.b + 1) / 2);
                p[3] = 255;
            }
        }
    }
}

} // namespace stlio::detail
