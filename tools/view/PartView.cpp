#include "PartView.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <znGeom/CompactMesh.h>

#include "MeshPicture.h"

namespace stlio {

namespace {

constexpr std::uint32_t unused = std::numeric_limits<std::uint32_t>::max();
constexpr int finestShift = 0;
constexpr int coarsestShift = 15; // two cells an axis

// The triangles the view may show: the analysis keeps them (their three corners distinct
// vertices of the mesh) and their corners are finite, which only a mesh with a vertex that is
// not (`finite` false) needs to test.
std::vector<std::uint32_t> shownCandidates(const znGeom::CompactMesh& mesh, bool finite) {
    const int* corners = mesh.getTrianglesRaw();
    const float* xyz = mesh.getVerticesRaw();
    const int vertices = mesh.getNumVertices();
    std::vector<std::uint32_t> kept;
    kept.reserve(static_cast<std::size_t>(mesh.getNumTriangles()));
    for (int t = 0; t < mesh.getNumTriangles(); ++t) {
        const int* c = corners + 3 * static_cast<std::size_t>(t);
        bool fine = c[0] != c[1] && c[1] != c[2] && c[2] != c[0];
        for (int k = 0; k < 3 && fine; ++k) {
            fine = c[k] >= 0 && c[k] < vertices;
            for (int a = 0; a < 3 && fine && !finite; ++a)
                fine = std::isfinite(xyz[3 * static_cast<std::size_t>(c[k]) + a]);
        }
        if (fine)
            kept.push_back(static_cast<std::uint32_t>(t));
    }
    return kept;
}

// Each used vertex's position quantised across the box of the used vertices (into `view`): the
// analysis's box where the mesh is finite (the box of the vertices its kept triangles use, which
// are these), else the box of the kept triangles' corners.
std::vector<std::uint16_t> quantise(const znGeom::CompactMesh& mesh, const MeshMeasures& measures,
                                    const std::vector<std::uint32_t>& kept, PartView& view) {
    const int* corners = mesh.getTrianglesRaw();
    const float* xyz = mesh.getVerticesRaw();
    std::array<float, 3> lower{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                               std::numeric_limits<float>::max()};
    std::array<float, 3> upper{-lower[0], -lower[1], -lower[2]};
    if (kept.empty()) {
        lower = upper = {0, 0, 0};
    } else if (measures.finite()) {
        for (int a = 0; a < 3; ++a) {
            lower[a] = static_cast<float>(measures.lower[a]);
            upper[a] = static_cast<float>(measures.upper[a]);
        }
    } else {
        for (const std::uint32_t t : kept)
            for (int k = 0; k < 3; ++k)
                for (int a = 0; a < 3; ++a) {
                    const float v = xyz[3 * static_cast<std::size_t>(corners[3 * t + k]) + a];
                    lower[a] = std::min(lower[a], v);
                    upper[a] = std::max(upper[a], v);
                }
    }
    view.lower = lower;
    view.upper = upper;
    std::array<double, 3> scale{};
    for (int a = 0; a < 3; ++a) {
        const double span = static_cast<double>(upper[a]) - lower[a];
        scale[a] = span > 0 ? 65535.0 / span : 0.0;
    }
    std::vector<std::uint16_t> q(3 * static_cast<std::size_t>(mesh.getNumVertices()));
    for (int v = 0; v < mesh.getNumVertices(); ++v)
        for (int a = 0; a < 3; ++a) {
            const double at = xyz[3 * static_cast<std::size_t>(v) + a];
            const double scaled = (at - lower[a]) * scale[a];
            // Unused vertices (NaN among them) get 0; they are never shown. Clamped, then
            // rounded halves up as std::lround does (the fraction is exact), without the call.
            const double held = std::isfinite(scaled) ? std::clamp(scaled, 0.0, 65535.0) : 0.0;
            const auto whole = static_cast<unsigned>(held);
            q[3 * static_cast<std::size_t>(v) + a] =
                static_cast<std::uint16_t>(whole + (held - whole >= 0.5 ? 1 : 0));
        }
    return q;
}

// The grid cell of quantised vertex v when `shift` low bits are dropped from each coordinate.
std::uint64_t cellOf(const std::vector<std::uint16_t>& q, int v, int shift) {
    const std::size_t at = 3 * static_cast<std::size_t>(v);
    return static_cast<std::uint64_t>(q[at] >> shift) << 32 |
           static_cast<std::uint64_t>(q[at + 1] >> shift) << 16 | (q[at + 2] >> shift);
}

// How many of the kept triangles keep three distinct cells on the grid of `shift`, counted over
// every `stride`-th of them and scaled up.
std::size_t survivors(const znGeom::CompactMesh& mesh, const std::vector<std::uint32_t>& kept,
                      const std::vector<std::uint16_t>& q, int shift, std::size_t stride) {
    const int* corners = mesh.getTrianglesRaw();
    std::size_t count = 0;
    for (std::size_t i = 0; i < kept.size(); i += stride) {
        const std::uint32_t t = kept[i];
        const std::uint64_t a = cellOf(q, corners[3 * t], shift);
        const std::uint64_t b = cellOf(q, corners[3 * t + 1], shift);
        const std::uint64_t c = cellOf(q, corners[3 * t + 2], shift);
        count += a != b && b != c && c != a;
    }
    return count * stride;
}

// Which of the kept triangles keep three distinct cells on the grid of `shift` (into
// `survives`, one entry each), and how many do: counted once, for the building to read.
std::size_t markSurvivors(const znGeom::CompactMesh& mesh, const std::vector<std::uint32_t>& kept,
                          const std::vector<std::uint16_t>& q, int shift,
                          std::vector<unsigned char>& survives) {
    const int* corners = mesh.getTrianglesRaw();
    survives.resize(kept.size());
    std::size_t count = 0;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const std::uint32_t t = kept[i];
        const std::uint64_t a = cellOf(q, corners[3 * t], shift);
        const std::uint64_t b = cellOf(q, corners[3 * t + 1], shift);
        const std::uint64_t c = cellOf(q, corners[3 * t + 2], shift);
        survives[i] = a != b && b != c && c != a;
        count += survives[i];
    }
    return count;
}

// The vertex of the view that each grid cell became, by open addressing: a power of two of
// slots, at most half of them full.
class CellVertices {
public:
    explicit CellVertices(std::size_t cells) {
        std::size_t size = 16;
        while (size < 2 * cells)
            size *= 2;
        keys.assign(size, emptyKey);
        vertices.resize(size);
    }
    // The slot of `cell`'s vertex: `unused` on its first call.
    std::uint32_t& at(std::uint64_t cell) {
        const std::size_t mask = keys.size() - 1;
        std::size_t slot = (cell * 0x9E3779B97F4A7C15ull) >> 40 & mask;
        while (keys[slot] != cell && keys[slot] != emptyKey)
            slot = (slot + 1) & mask;
        if (keys[slot] == emptyKey) {
            keys[slot] = cell;
            vertices[slot] = unused;
        }
        return vertices[slot];
    }

private:
    static constexpr std::uint64_t emptyKey = ~0ull; // no cell: a cell key has 48 bits
    std::vector<std::uint64_t> keys;
    std::vector<std::uint32_t> vertices;
};

// The kept triangles on the grid of `shift` (0: the mesh's own vertices), at most `bound`, every
// n-th where more survive; shells that face the wrong way last. On a coarser grid `survives`
// marks the kept triangles that survive it (markSurvivors()).
void buildTriangles(const znGeom::CompactMesh& mesh, const MeshMeasures& measures,
                    const std::vector<std::uint32_t>& shellOf,
                    const std::vector<std::uint32_t>& kept, const std::vector<std::uint16_t>& q,
                    int shift, const std::vector<unsigned char>& survives, std::size_t survive,
                    std::size_t bound, PartView& view) {
    const int* corners = mesh.getTrianglesRaw();
    // Survivor i of `survive` is shown where it starts a new n-th.
    const std::size_t shown = std::min(survive, bound);
    std::vector<std::uint32_t> vertexOf(shift == 0 ? q.size() / 3 : 0, unused);
    CellVertices cellVertex(shift == 0 ? 0 : std::min(3 * shown, q.size() / 3));
    const auto vertexFor = [&](int v) {
        std::uint32_t& slot =
            shift == 0 ? vertexOf[static_cast<std::size_t>(v)] : cellVertex.at(cellOf(q, v, shift));
        if (slot == unused) {
            slot = static_cast<std::uint32_t>(view.positions.size() / 3);
            const std::size_t at = 3 * static_cast<std::size_t>(v);
            view.positions.insert(view.positions.end(), q.begin() + at, q.begin() + at + 3);
        }
        return slot;
    };
    const auto turned = [&](std::uint32_t t) {
        const std::uint32_t shell = t < shellOf.size() ? shellOf[t] : noShell;
        return shell != noShell && shell < measures.shells.size() && measures.shells[shell].turn;
    };
    for (const bool late : {false, true}) {
        if (late)
            view.turnedFrom = view.triangles.size() / 3;
        std::size_t index = 0;
        for (std::size_t k = 0; k < kept.size(); ++k) {
            const std::uint32_t t = kept[k];
            const int* c = corners + 3 * static_cast<std::size_t>(t);
            if (shift > 0 && !survives[k])
                continue;
            const std::size_t i = index++;
            if (turned(t) != late)
                continue;
            if (shown < survive && (i * shown) / survive == ((i + 1) * shown) / survive)
                continue;
            for (int k = 0; k < 3; ++k)
                view.triangles.push_back(vertexFor(c[k]));
        }
    }
}

// Every n-th edge of `edges`, at most `bound`, as the quantised positions of its ends.
std::vector<std::uint16_t> edgePositions(const std::vector<MeshEdge>& edges,
                                         const std::vector<std::uint16_t>& q, std::size_t bound) {
    std::vector<std::uint16_t> out;
    const std::size_t shown = std::min(edges.size(), bound);
    out.reserve(6 * shown);
    for (std::size_t s = 0; s < shown; ++s) {
        const MeshEdge& edge = edges[s * edges.size() / shown];
        for (const std::uint32_t v : {edge.lower, edge.upper})
            out.insert(out.end(), q.begin() + 3 * v, q.begin() + 3 * v + 3);
    }
    return out;
}

// The picture of the table's row: square, without a legend (the page has its own).
std::string thumbnailOf(const znGeom::CompactMesh& mesh, const MeshDefects& defects, int size) {
    PictureOptions options;
    options.width = options.height = size;
    options.legend = false;
    const std::vector<std::uint8_t> png = encodePng(renderMesh(mesh, defects, options));
    return {png.begin(), png.end()};
}

} // namespace

bool PartView::reduced() const noexcept {
    if (static_cast<long long>(shownTriangles()) < meshTriangles)
        return true;
    for (std::size_t k = 0; k < defectKinds; ++k)
        if (static_cast<long long>(edges[k].size() / 6) < meshEdges[k])
            return true;
    return false;
}

PartView viewPart(const znGeom::CompactMesh& mesh, const MeshMeasures& measures,
                  const std::vector<std::uint32_t>& shellOf, const ViewBounds& bounds) {
    const EdgeCensus& census = measures.census;
    const bool odd =
        census.openEdges > 0 || census.overusedEdges > 0 || census.inconsistentEdges > 0;
    return viewPart(mesh, measures, shellOf, odd ? findOddEdges(mesh) : std::vector<OddMeshEdge>(),
                    bounds);
}

PartView viewPart(const znGeom::CompactMesh& mesh, const MeshMeasures& measures,
                  const std::vector<std::uint32_t>& shellOf,
                  const std::vector<OddMeshEdge>& oddEdges, const ViewBounds& bounds) {
    PartView view;
    view.meshTriangles = measures.triangles - measures.degenerateTriangles;
    const std::vector<std::uint32_t> kept = shownCandidates(mesh, measures.finite());
    const std::vector<std::uint16_t> q = quantise(mesh, measures, kept, view);

    // The finest grid that keeps the bound (fewer triangles survive a coarser one), searched on
    // a sample of the triangles; what survives it is then counted exactly, and every n-th shown
    // where the sample guessed low.
    int shift = finestShift;
    std::size_t survive = kept.size();
    std::vector<unsigned char> survives;
    if (survive > bounds.triangles) {
        constexpr std::size_t sampled = 1024;
        const std::size_t stride = std::max<std::size_t>(1, kept.size() / sampled);
        int fine = finestShift, coarse = coarsestShift;
        while (coarse - fine > 1) {
            const int middle = (fine + coarse) / 2;
            if (survivors(mesh, kept, q, middle, stride) <= bounds.triangles)
                coarse = middle;
            else
                fine = middle;
        }
        shift = coarse;
        survive = markSurvivors(mesh, kept, q, shift, survives);
    }
    buildTriangles(mesh, measures, shellOf, kept, q, shift, survives, survive, bounds.triangles,
                   view);

    const MeshDefects defects = findDefects(measures, shellOf, oddEdges);
    const std::array<const std::vector<MeshEdge>*, defectKinds> kinds{
        &defects.openEdges, &defects.overusedEdges, &defects.inconsistentEdges};
    std::size_t all = 0;
    for (const auto* kind : kinds)
        all += kind->size();
    for (std::size_t k = 0; k < defectKinds; ++k) {
        view.meshEdges[k] = static_cast<long long>(kinds[k]->size());
        // Each kind its share of the bound, by its size.
        const std::size_t share =
            all <= bounds.edges ? kinds[k]->size() : kinds[k]->size() * bounds.edges / all;
        view.edges[k] = edgePositions(*kinds[k], q, share);
    }
    if (bounds.thumbnail > 0)
        view.thumbnail = thumbnailOf(mesh, defects, bounds.thumbnail);
    return view;
}

} // namespace stlio
