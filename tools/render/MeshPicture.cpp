#include "MeshPicture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string_view>

#include <znGeom/CompactMesh.h>

#include "BitmapFont.h"
#include "Canvas.h"

namespace stlio {

using detail::Canvas;
using detail::PixelBox;
using detail::Rgba;
using detail::ScreenPoint;

namespace {

struct Vec3 {
    double x, y, z;
};
double dot(const Vec3& a, const Vec3& b) noexcept {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The view from the upper front right: screen right, screen up and towards the viewer, in the
// mesh's axes (+z up, the front facing -y).
const double invSqrt2 = 1.0 / std::sqrt(2.0);
const double invSqrt6 = 1.0 / std::sqrt(6.0);
const double invSqrt3 = 1.0 / std::sqrt(3.0);
const Vec3 screenRight{invSqrt2, invSqrt2, 0.0};
const Vec3 screenUp{-invSqrt6, invSqrt6, 2.0 * invSqrt6};
const Vec3 towardsViewer{invSqrt3, -invSqrt3, invSqrt3};

// The light, from above the viewer's right shoulder, in those view axes: the top of a box
// brightest, its right side lighter than its front.
Vec3 lightInMeshAxes() {
    const double r = 0.25, u = 0.35, v = 0.9;
    const double n = std::sqrt(r * r + u * u + v * v);
    return {(r * screenRight.x + u * screenUp.x + v * towardsViewer.x) / n,
            (r * screenRight.y + u * screenUp.y + v * towardsViewer.y) / n,
            (r * screenRight.z + u * screenUp.z + v * towardsViewer.z) / n};
}

constexpr double ambient = 0.35;
constexpr double diffuse = 0.65;
constexpr Rgba frontColour{212, 215, 222, 255}; // the outer side of the surface
constexpr Rgba backColour{196, 170, 142, 255};  // its inner side, seen through a hole
constexpr Rgba legendPanel{255, 255, 255, 210};
constexpr Rgba legendText{24, 24, 24, 255};

Rgba rgbaOf(std::uint32_t colour) noexcept {
    return {static_cast<std::uint8_t>(colour >> 24), static_cast<std::uint8_t>(colour >> 16),
            static_cast<std::uint8_t>(colour >> 8), static_cast<std::uint8_t>(colour)};
}

// As std::lround of the product, which is never negative, without the call into the maths
// library: the fraction is exact, so the halves round up as there.
std::uint8_t shade(std::uint8_t channel, double light) noexcept {
    const double v = channel * light;
    const auto whole = static_cast<int>(v);
    return static_cast<std::uint8_t>(whole + (v - whole >= 0.5 ? 1 : 0));
}

// The kinds present, in the legend's order.
std::vector<DefectKind> kindsIn(const MeshDefects& defects) {
    std::vector<DefectKind> kinds;
    if (!defects.openEdges.empty())
        kinds.push_back(DefectKind::openEdge);
    if (!defects.overusedEdges.empty())
        kinds.push_back(DefectKind::overusedEdge);
    if (!defects.inconsistentEdges.empty())
        kinds.push_back(DefectKind::inconsistentEdge);
    if (std::any_of(defects.turned.begin(), defects.turned.end(),
                    [](unsigned char t) { return t; }))
        kinds.push_back(DefectKind::turnedShell);
    return kinds;
}

// Where the legend goes: its glyph scale and its size; none where the picture is too small.
struct LegendLayout {
    int scale = 1;
    int width = 0;
    int height = 0;
    bool shown() const noexcept { return height > 0; }
};

constexpr int minLegendSide = 96;

LegendLayout layLegend(const std::vector<DefectKind>& kinds, const PictureOptions& options) {
    LegendLayout layout;
    const int side = std::min(options.width, options.height);
    if (!options.legend || kinds.empty() || side < minLegendSide)
        return layout;
    layout.scale = side >= 400 ? 2 : 1;
    const int s = layout.scale;
    int text = 0;
    for (DefectKind kind : kinds)
        text = std::max(text, detail::textWidth(defectLabel(kind), s));
    // A margin, a swatch, a gap, the words, a margin; a row of 10 for each kind.
    layout.width = 3 * s + 7 * s + 3 * s + text + 3 * s;
    layout.height = static_cast<int>(kinds.size()) * 10 * s + 3 * s;
    if (layout.width > options.width || 3 * layout.height > options.height)
        return {};
    return layout;
}

void drawText(Canvas& canvas, int x, int y, std::string_view text, int scale, Rgba colour) {
    for (char c : text) {
        const std::uint8_t* rows = detail::glyphOf(c);
        for (int r = 0; r < detail::glyphHeight; ++r)
            for (int k = 0; k < detail::glyphWidth; ++k)
                if (rows[r] >> (detail::glyphWidth - 1 - k) & 1)
                    for (int sy = 0; sy < scale; ++sy)
                        for (int sx = 0; sx < scale; ++sx)
                            canvas.setPixel(x + k * scale + sx, y + r * scale + sy, colour);
        x += detail::glyphAdvance * scale;
    }
}

void drawLegend(Canvas& canvas, const std::vector<DefectKind>& kinds, const LegendLayout& layout) {
    const int s = layout.scale;
    const int top = canvas.height() - layout.height;
    for (int y = top; y < canvas.height(); ++y)
        for (int x = 0; x < layout.width; ++x)
            canvas.setPixel(x, y, legendPanel);
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const int rowTop = top + 2 * s + static_cast<int>(i) * 10 * s;
        const Rgba swatch = rgbaOf(defectColour(kinds[i]));
        for (int y = 0; y < 7 * s; ++y)
            for (int x = 0; x < 7 * s; ++x)
                canvas.setPixel(3 * s + x, rowTop + y, swatch);
        drawText(canvas, 13 * s, rowTop, defectLabel(kinds[i]), s, legendText);
    }
}

bool isKept(const int* tri, std::size_t numVertices) noexcept {
    const auto a = static_cast<std::size_t>(static_cast<unsigned>(tri[0]));
    const auto b = static_cast<std::size_t>(static_cast<unsigned>(tri[1]));
    const auto c = static_cast<std::size_t>(static_cast<unsigned>(tri[2]));
    return a < numVertices && b < numVertices && c < numVertices && a != b && b != c && c != a;
}

bool isFinite(const float* p) noexcept {
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

// How the mesh sits on the picture: the mesh's point at the box's centre, the scale in pixels
// a unit of length, and where that centre falls on the picture.
struct ViewFit {
    Vec3 centre{0, 0, 0};
    double scale = 0.0;
    double originX = 0.0; // in pixels
    double originY = 0.0;
    double diagonal = 0.0;
};

// Fits the box of the used, finite vertices into the part of the picture above the legend,
// with a margin. `usable` marks those vertices; false when there is none.
bool fitView(const float* xyz, const std::vector<unsigned char>& usable, int width, int height,
             ViewFit& fit) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    std::array<double, 3> lower{inf, inf, inf};
    std::array<double, 3> upper{-inf, -inf, -inf};
    bool any = false;
    for (std::size_t v = 0; v < usable.size(); ++v) {
        if (!usable[v])
            continue;
        any = true;
        for (int k = 0; k < 3; ++k) {
            lower[k] = std::min(lower[k], static_cast<double>(xyz[3 * v + k]));
            upper[k] = std::max(upper[k], static_cast<double>(xyz[3 * v + k]));
        }
    }
    if (!any)
        return false;
    fit.centre = {(lower[0] + upper[0]) / 2, (lower[1] + upper[1]) / 2, (lower[2] + upper[2]) / 2};
    const Vec3 size{upper[0] - lower[0], upper[1] - lower[1], upper[2] - lower[2]};
    fit.diagonal = std::sqrt(dot(size, size));
    // The box's outline on the screen, from its eight corners about the centre.
    double spanX = 0.0, spanY = 0.0;
    for (int corner = 0; corner < 8; ++corner) {
        const Vec3 p{(corner & 1 ? 0.5 : -0.5) * size.x, (corner & 2 ? 0.5 : -0.5) * size.y,
                     (corner & 4 ? 0.5 : -0.5) * size.z};
        spanX = std::max(spanX, 2 * std::abs(dot(p, screenRight)));
        spanY = std::max(spanY, 2 * std::abs(dot(p, screenUp)));
    }
    const double margin = std::max(1.0, 0.04 * std::min(width, height));
    const double roomX = std::max(1.0, width - 2 * margin);
    const double roomY = std::max(1.0, height - 2 * margin);
    double scale = inf;
    if (spanX > 0)
        scale = std::min(scale, roomX / spanX);
    if (spanY > 0)
        scale = std::min(scale, roomY / spanY);
    fit.scale = std::isfinite(scale) ? scale : 0.0;
    fit.originX = width / 2.0;
    fit.originY = height / 2.0;
    return true;
}

// To the nearest whole number, halves away from zero, by a truncating conversion (no call
// into the maths library); within the picture's range, which a fitted vertex never leaves.
std::int32_t nearest(double v) noexcept {
    constexpr double limit = 1 << 30;
    v = std::clamp(v, -limit, limit);
    return static_cast<std::int32_t>(v >= 0 ? v + 0.5 : v - 0.5);
}

ScreenPoint project(const float* p, const ViewFit& fit) noexcept {
    const Vec3 q{p[0] - fit.centre.x, p[1] - fit.centre.y, p[2] - fit.centre.z};
    const double x = fit.originX + fit.scale * dot(q, screenRight);
    const double y = fit.originY - fit.scale * dot(q, screenUp);
    constexpr double unit = 1 << detail::subpixelBits;
    return {nearest(x * unit), nearest(y * unit), static_cast<float>(dot(q, towardsViewer))};
}

// The colour of a triangle: lit by its facing side's normal, the inner side in a colour of its
// own, a shell facing the wrong way tinted.
Rgba triangleColour(const float* a, const float* b, const float* c, const Vec3& light, bool turned,
                    bool storedInwards) noexcept {
    const Vec3 u{double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
    const Vec3 v{double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
    Vec3 n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    if (storedInwards)
        n = {-n.x, -n.y, -n.z};
    const double length = std::sqrt(dot(n, n));
    const bool front = dot(n, towardsViewer) >= 0;
    double lit = ambient;
    if (length > 0) {
        const double facing = dot(n, light) / length;
        lit += diffuse * std::max(0.0, front ? facing : -facing);
    }
    Rgba base = front ? frontColour : backColour;
    if (turned) {
        const Rgba tint = rgbaOf(defectColour(DefectKind::turnedShell));
        base = {static_cast<std::uint8_t>((base.r + 2 * tint.r) / 3),
                static_cast<std::uint8_t>((base.g + 2 * tint.g) / 3),
                static_cast<std::uint8_t>((base.b + 2 * tint.b) / 3), 255};
    }
    return {shade(base.r, lit), shade(base.g, lit), shade(base.b, lit), 255};
}

// What triangleColour() needs, for the fill to ask where the triangle shows.
struct TriangleToColour {
    const float* a;
    const float* b;
    const float* c;
    const Vec3* light;
    bool turned;
    bool storedInwards;
};

Rgba colourOfTriangle(const void* context) {
    const auto& t = *static_cast<const TriangleToColour*>(context);
    return triangleColour(t.a, t.b, t.c, *t.light, t.turned, t.storedInwards);
}

} // namespace

std::uint32_t defectColour(DefectKind kind) noexcept {
    switch (kind) {
    case DefectKind::openEdge:
        return 0xE61919FF;
    case DefectKind::overusedEdge:
        return 0xD200D2FF;
    case DefectKind::inconsistentEdge:
        return 0xFF9600FF;
    case DefectKind::turnedShell:
        return 0x2E6EFFFF;
    }
    return 0;
}

const char* defectLabel(DefectKind kind) noexcept {
    switch (kind) {
    case DefectKind::openEdge:
        return "open edge";
    case DefectKind::overusedEdge:
        return "edge of 3+";
    case DefectKind::inconsistentEdge:
        return "same-way edge";
    case DefectKind::turnedShell:
        return "inside out";
    }
    return "";
}

Picture renderMesh(const znGeom::CompactMesh& mesh, const MeshDefects& defects,
                   const PictureOptions& options) {
    if (options.width < 1 || options.height < 1 || options.width > maxPictureSide ||
        options.height > maxPictureSide)
        throw std::invalid_argument("a picture is 1 to 8192 pixels a side");
    Canvas canvas(options.width, options.height);
    const std::vector<DefectKind> kinds = kindsIn(defects);
    const LegendLayout legend = layLegend(kinds, options);

    const auto numVertices = static_cast<std::size_t>(mesh.getNumVertices());
    const auto numTriangles = static_cast<std::size_t>(mesh.getNumTriangles());
    const float* xyz = mesh.getVerticesRaw();
    const int* corners = mesh.getTrianglesRaw();

    // Each vertex's state: not finite, finite, or used by a kept triangle of finite corners, one
    // that is drawn. The used ones are fitted and projected.
    enum : unsigned char { notFinite, unused, used };
    std::vector<unsigned char> state(numVertices);
    for (std::size_t v = 0; v < numVertices; ++v)
        state[v] = isFinite(xyz + 3 * v) ? unused : notFinite;
    for (std::size_t t = 0; t < numTriangles; ++t) {
        const int* tri = corners + 3 * t;
        if (isKept(tri, numVertices) && state[tri[0]] && state[tri[1]] && state[tri[2]])
            state[tri[0]] = state[tri[1]] = state[tri[2]] = used;
    }
    // From here on nonzero for the used vertices alone.
    for (unsigned char& s : state)
        s = s == used;
    const std::vector<unsigned char>& usable = state;

    ViewFit fit;
    if (fitView(xyz, usable, options.width, options.height - legend.height, fit)) {
        // A corner no drawn triangle has: a triangle that uses it is not drawn.
        constexpr std::int32_t offPicture = std::numeric_limits<std::int32_t>::min();
        std::vector<ScreenPoint> screen(numVertices, ScreenPoint{offPicture, 0, 0.0f});
        for (std::size_t v = 0; v < numVertices; ++v)
            if (usable[v])
                screen[v] = project(xyz + 3 * v, fit);
        const Vec3 light = lightInMeshAxes();
        const bool anyTurned = defects.turned.size() == numTriangles;
        auto drawn = [&](const int* tri) {
            return isKept(tri, numVertices) && screen[tri[0]].x != offPicture &&
                   screen[tri[1]].x != offPicture && screen[tri[2]].x != offPicture;
        };
        for (std::size_t t = 0; t < numTriangles; ++t) {
            const int* tri = corners + 3 * t;
            if (!drawn(tri))
                continue;
            const ScreenPoint& a = screen[tri[0]];
            const ScreenPoint& b = screen[tri[1]];
            const ScreenPoint& c = screen[tri[2]];
            const PixelBox box = canvas.boxOf(a, b, c);
            if (box.empty())
                continue;
            const TriangleToColour colour{xyz + 3 * tri[0],
                                          xyz + 3 * tri[1],
                                          xyz + 3 * tri[2],
                                          &light,
                                          anyTurned && defects.turned[t],
                                          defects.storedInwards};
            canvas.fillTriangle(a, b, c, box, colourOfTriangle, &colour);
        }

        // The edges over the surface: first the stretches it hides, faded, then the rest.
        // A shell facing the wrong way shows through what hides it, in its tint.
        const int thickness = std::clamp(
            static_cast<int>(std::lround(std::min(options.width, options.height) / 128.0)), 1, 6);
        const double bias =
            0.004 * fit.diagonal + (fit.scale > 0 ? 1.5 * thickness / fit.scale : 0.0);
        const std::pair<const std::vector<MeshEdge>*, DefectKind> sets[] = {
            {&defects.inconsistentEdges, DefectKind::inconsistentEdge},
            {&defects.overusedEdges, DefectKind::overusedEdge},
            {&defects.openEdges, DefectKind::openEdge}};
        if (!kinds.empty())
            canvas.keepSurface();
        if (anyTurned) {
            const Rgba tint = rgbaOf(defectColour(DefectKind::turnedShell));
            for (std::size_t t = 0; t < numTriangles; ++t) {
                const int* tri = corners + 3 * t;
                if (!defects.turned[t] || !drawn(tri))
                    continue;
                const ScreenPoint& a = screen[tri[0]];
                const ScreenPoint& b = screen[tri[1]];
                const ScreenPoint& c = screen[tri[2]];
                const PixelBox box = canvas.boxOf(a, b, c);
                if (!box.empty())
                    canvas.showHiddenTriangle(a, b, c, box, tint, bias);
            }
        }
        for (const bool hidden : {true, false})
            for (const auto& [edges, kind] : sets) {
                const Rgba colour = rgbaOf(defectColour(kind));
                for (const MeshEdge& edge : *edges)
                    if (edge.lower < numVertices && edge.upper < numVertices &&
                        usable[edge.lower] && usable[edge.upper])
                        canvas.drawLine(screen[edge.lower], screen[edge.upper], colour, thickness,
                                        bias, hidden);
            }
    }
    if (legend.shown())
        drawLegend(canvas, kinds, legend);
    return {options.width, options.height, canvas.takePixels()};
}

} // namespace stlio
