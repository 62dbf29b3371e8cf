// Cracks: a seam whose two sides were meshed apart. A vertex of one side that lies on an edge
// of the other (a T-junction) is put into that edge, so that both sides share it; then the
// vertices of the two sides that coincide are joined. Only vertices and edges on the boundary
// (edges used by one triangle) take part: a closed surface has no crack.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <utility>

#include "EdgeTable.h"
#include "RepairSteps.h"

namespace stlio::repair {

namespace {

using Point = std::array<double, 3>;

double distance2(const Point& a, const Point& b) {
    const double x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
    return x * x + y * y + z * z;
}

// Cells of a grid of side `size`, hashed: a key stands for its cell and perhaps others, so
// whatever a cell's key finds is checked again by distance.
struct Grid {
    double size;
    std::array<long long, 3> cellOf(const Point& p) const {
        return {static_cast<long long>(std::floor(p[0] / size)),
                static_cast<long long>(std::floor(p[1] / size)),
                static_cast<long long>(std::floor(p[2] / size))};
    }
    static std::uint64_t key(const std::array<long long, 3>& c) {
        return static_cast<std::uint64_t>(c[0]) * 0x9E3779B97F4A7C15ull ^
               static_cast<std::uint64_t>(c[1]) * 0xC2B2AE3D27D4EB4Full ^
               static_cast<std::uint64_t>(c[2]) * 0x165667B19E3779F9ull;
    }
};

// Items filed by cell key, sorted so that each cell's are one run.
struct CellIndex {
    std::vector<std::pair<std::uint64_t, std::uint32_t>> entries;

    void sort() {
        std::sort(entries.begin(), entries.end());
        entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    }
    // Calls `visit` with every item filed in the cell of `c` or a neighbour of it: on each axis
    // the cells from c + low to c + high.
    template <typename Visit>
    void around(const std::array<long long, 3>& c, Visit&& visit,
                const std::array<int, 3>& low = {-1, -1, -1},
                const std::array<int, 3>& high = {1, 1, 1}) const {
        for (long long dx = low[0]; dx <= high[0]; ++dx)
            for (long long dy = low[1]; dy <= high[1]; ++dy)
                for (long long dz = low[2]; dz <= high[2]; ++dz) {
                    const std::uint64_t k = Grid::key({c[0] + dx, c[1] + dy, c[2] + dz});
                    auto it = std::lower_bound(entries.begin(), entries.end(),
                                               std::pair<std::uint64_t, std::uint32_t>{k, 0});
                    for (; it != entries.end() && it->first == k; ++it)
                        visit(it->second);
                }
    }
};

std::vector<std::uint32_t> boundaryHalfEdges(const EdgeTable& edges, std::size_t halfEdgeCount) {
    std::vector<std::uint32_t> boundary;
    for (std::uint32_t h = 0; h < halfEdgeCount; ++h)
        if (edges.open(h))
            boundary.push_back(h);
    return boundary;
}

// A vertex found on a boundary edge: where along it (0 at its start, 1 at its end).
struct OnEdge {
    std::uint32_t halfEdge;
    double along;
    int vertex;
    bool operator<(const OnEdge& o) const {
        return halfEdge != o.halfEdge ? halfEdge < o.halfEdge : along < o.along;
    }
};

} // namespace

std::optional<Proposal> splitTJunctions(const RepairMesh& mesh, const EdgeTable& edges,
                                        double tolerance, CrackCounts& counts) {
    const std::vector<std::uint32_t> boundary = boundaryHalfEdges(edges, mesh.triangles.size());
    if (boundary.empty())
        return std::nullopt;
    double total = 0.0, longest = 0.0;
    for (const std::uint32_t h : boundary) {
        const double length = std::sqrt(distance2(pointOf(mesh, cornerFrom(mesh.triangles, h)),
                                                  pointOf(mesh, cornerTo(mesh.triangles, h))));
        total += length;
        longest = std::max(longest, length);
    }
    // Cells of about an edge's length, so that an edge is filed in a few; a long edge in at most
    // a few hundred. A point within the tolerance of an edge then lies in a cell next to one
    // the edge is filed in.
    const Grid grid{std::max(
        {total / static_cast<double>(boundary.size()), longest / 128.0, 4.0 * tolerance, 1e-30})};
    CellIndex index;
    for (std::uint32_t i = 0; i < boundary.size(); ++i) {
        const Point a = pointOf(mesh, cornerFrom(mesh.triangles, boundary[i]));
        const Point b = pointOf(mesh, cornerTo(mesh.triangles, boundary[i]));
        const double length = std::sqrt(distance2(a, b));
        const auto steps = static_cast<long long>(std::ceil(2.0 * length / grid.size));
        for (long long s = 0; s <= steps; ++s) {
            const double t = steps ? static_cast<double>(s) / static_cast<double>(steps) : 0.0;
            const Point p{a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]),
                          a[2] + t * (b[2] - a[2])};
            index.entries.push_back({Grid::key(grid.cellOf(p)), i});
        }
    }
    index.sort();

    std::vector<int> boundaryVertices;
    for (const std::uint32_t h : boundary)
        boundaryVertices.push_back(cornerFrom(mesh.triangles, h));
    std::sort(boundaryVertices.begin(), boundaryVertices.end());
    boundaryVertices.erase(std::unique(boundaryVertices.begin(), boundaryVertices.end()),
                           boundaryVertices.end());
    std::vector<OnEdge> found;
    const double tolerance2 = tolerance * tolerance;
    for (const int v : boundaryVertices) {
        const Point p = pointOf(mesh, v);
        index.around(grid.cellOf(p), [&](std::uint32_t i) {
            const std::uint32_t h = boundary[i];
            const int from = cornerFrom(mesh.triangles, h), to = cornerTo(mesh.triangles, h);
            if (v == from || v == to)
                return;
            const Point a = pointOf(mesh, from), b = pointOf(mesh, to);
            const Point d{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
            const double length2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
            if (length2 <= 4.0 * tolerance2)
                return;
            const double t =
                ((p[0] - a[0]) * d[0] + (p[1] - a[1]) * d[1] + (p[2] - a[2]) * d[2]) / length2;
            const double length = std::sqrt(length2);
            // Near an end it is a vertex to join to that end, not one to put into the edge.
            if (t * length <= tolerance || (1.0 - t) * length <= tolerance)
                return;
            const Point q{a[0] + t * d[0], a[1] + t * d[1], a[2] + t * d[2]};
            if (distance2(p, q) <= tolerance2)
                found.push_back({h, t, v});
        });
    }
    if (found.empty())
        return std::nullopt;
    std::sort(found.begin(), found.end());

    // Each triangle with a split edge becomes a fan from the corner opposite each split edge,
    // one split edge after another; the first piece takes its place, the rest go at the end.
    Proposal proposal;
    proposal.triangles = mesh.triangles;
    proposal.origin.resize(mesh.triangles.size() / 3);
    std::iota(proposal.origin.begin(), proposal.origin.end(), 0u);
    std::vector<std::array<int, 3>> pieces;
    for (std::size_t i = 0; i < found.size();) {
        const std::uint32_t t = found[i].halfEdge / 3;
        const int* c = mesh.triangles.data() + 3 * static_cast<std::size_t>(t);
        pieces.assign(1, {c[0], c[1], c[2]});
        for (; i < found.size() && found[i].halfEdge / 3 == t;) {
            const std::uint32_t h = found[i].halfEdge;
            const int from = cornerFrom(mesh.triangles, h), to = cornerTo(mesh.triangles, h);
            std::vector<int> inside;
            for (; i < found.size() && found[i].halfEdge == h; ++i)
                if (inside.empty() || inside.back() != found[i].vertex)
                    inside.push_back(found[i].vertex);
            ++counts.edgesSplit;
            counts.verticesInserted += static_cast<long long>(inside.size());
            for (std::size_t p = 0; p < pieces.size(); ++p) {
                const std::array<int, 3> piece = pieces[p];
                for (int k = 0; k < 3; ++k) {
                    if (piece[k] != from || piece[(k + 1) % 3] != to)
                        continue;
                    const int apex = piece[(k + 2) % 3];
                    pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(p));
                    int previous = from;
                    for (const int v : inside) {
                        pieces.push_back({previous, v, apex});
                        previous = v;
                    }
                    pieces.push_back({previous, to, apex});
                    p = pieces.size();
                    break;
                }
            }
        }
        std::copy(pieces[0].begin(), pieces[0].end(),
                  proposal.triangles.begin() + 3 * static_cast<std::ptrdiff_t>(t));
        for (std::size_t p = 1; p < pieces.size(); ++p)
            proposal.add(pieces[p][0], pieces[p][1], pieces[p][2], t);
    }
    return proposal;
}

std::optional<Proposal> weldCracks(const RepairMesh& mesh, const EdgeTable& edges, double tolerance,
                                   CrackCounts& counts) {
    const std::vector<std::uint32_t> boundary = boundaryHalfEdges(edges, mesh.triangles.size());
    if (boundary.empty())
        return std::nullopt;
    std::vector<int> vertices;
    for (const std::uint32_t h : boundary)
        vertices.push_back(cornerFrom(mesh.triangles, h));
    std::sort(vertices.begin(), vertices.end());
    vertices.erase(std::unique(vertices.begin(), vertices.end()), vertices.end());

    // Cells of twice the tolerance: a vertex within it of another lies in the cell of that one
    // or in the neighbour on the side of each axis that it is nearer, 8 cells of the 27.
    const Grid grid{std::max(2.0 * tolerance, 1e-30)};
    CellIndex index;
    for (std::uint32_t i = 0; i < vertices.size(); ++i)
        index.entries.push_back({Grid::key(grid.cellOf(pointOf(mesh, vertices[i]))), i});
    index.sort();
    // Each vertex joins the lowest it is within the tolerance of, through chains of them; two
    // ends of one edge are never joined, which would collapse its triangles.
    std::vector<int> target(mesh.vertices.size() / 3);
    std::iota(target.begin(), target.end(), 0);
    const auto root = [&](int v) {
        while (target[static_cast<std::size_t>(v)] != v)
            v = target[static_cast<std::size_t>(v)] =
                target[static_cast<std::size_t>(target[static_cast<std::size_t>(v)])];
        return v;
    };
    const double tolerance2 = tolerance * tolerance;
    for (const int v : vertices) {
        const Point p = pointOf(mesh, v);
        const std::array<long long, 3> cell = grid.cellOf(p);
        std::array<int, 3> low{}, high{};
        for (int k = 0; k < 3; ++k) {
            const bool nearLow = p[k] - static_cast<double>(cell[k]) * grid.size < grid.size / 2;
            low[k] = nearLow ? -1 : 0;
            high[k] = nearLow ? 0 : 1;
        }
        index.around(
            cell,
            [&](std::uint32_t i) {
                const int w = vertices[i];
                if (w <= v || distance2(p, pointOf(mesh, w)) > tolerance2 || edges.joined(v, w))
                    return;
                const int a = root(v), b = root(w);
                if (a != b)
                    target[static_cast<std::size_t>(std::max(a, b))] = std::min(a, b);
            },
            low, high);
    }
    long long welded = 0;
    for (const int v : vertices)
        welded += root(v) != v;
    if (welded == 0)
        return std::nullopt;
    counts.verticesWelded += welded;
    Proposal proposal;
    for (std::size_t t = 0; t < mesh.triangles.size() / 3; ++t) {
        const int a = root(mesh.triangles[3 * t]), b = root(mesh.triangles[3 * t + 1]),
                  c = root(mesh.triangles[3 * t + 2]);
        if (a == b || b == c || a == c) {
            ++counts.trianglesDropped;
            continue;
        }
        proposal.add(a, b, c, static_cast<std::uint32_t>(t));
    }
    return proposal;
}

} // namespace stlio::repair
