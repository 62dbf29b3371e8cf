#include "MeshStats.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include <sys/mman.h>

#include <znGeom/CompactMesh.h>

namespace stlio {

namespace {

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

// Asks for huge pages behind a fresh block of at least two of them: the arrays here are
// written once in scattered order, and 4 KiB pages would cost a fault each, a third of the
// analysis on a million triangles. Whole huge pages inside the block only.
void adviseHugePages(void* p, std::size_t bytes) noexcept {
    constexpr std::uintptr_t huge = std::uintptr_t{1} << 21;
    if (bytes < 2 * huge)
        return;
    const auto start = (reinterpret_cast<std::uintptr_t>(p) + huge - 1) & ~(huge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(huge - 1);
    if (end > start)
        ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

// An array sized once and left uninitialised: each pass writes it before it reads it.
template <typename T>
std::unique_ptr<T[]> rawArray(std::size_t n) {
    std::unique_ptr<T[]> array(new T[n]);
    adviseHugePages(array.get(), n * sizeof(T));
    return array;
}

// Triangles that share an edge, as disjoint sets in one array of parents. The lower root
// always wins, so every parent is below its child and a pass in index order can flatten it.
struct TriangleSets {
    std::uint32_t* parent;

    std::uint32_t find(std::uint32_t t) const noexcept {
        while (parent[t] != t) {
            parent[t] = parent[parent[t]];
            t = parent[t];
        }
        return t;
    }
    void join(std::uint32_t a, std::uint32_t b) const noexcept {
        if (parent[a] == parent[b])
            return; // one parent, one set: most joins in a sound mesh
        a = find(a);
        b = find(b);
        if (a != b)
            parent[std::max(a, b)] = std::min(a, b);
    }
};

// An edge that is not shared once each way by two triangles: few in a sound mesh, so they are
// kept for the per-shell census instead of every edge.
struct OddEdge {
    std::uint32_t triangle;
    std::uint32_t uses;
    std::uint32_t forward;
};

void countEdge(EdgeCensus& census, std::uint32_t uses, std::uint32_t forward) noexcept {
    ++census.edges;
    if (uses == 1) {
        ++census.openEdges;
    } else if (uses == 2) {
        ++census.manifoldEdges;
        if (forward != 1)
            ++census.inconsistentEdges;
    } else {
        ++census.overusedEdges;
    }
}

// A shell's census from its odd edges and its triangle count: its uses are three per triangle,
// and every edge not counted odd is used twice.
void completeShellCensus(EdgeCensus& census, long long triangles, long long oddUses) {
    const long long soundEdges = (3 * triangles - oddUses) / 2;
    census.manifoldEdges += soundEdges;
    census.edges += soundEdges;
}

// One use of an edge, filed under its lower vertex: the upper vertex, times two, plus 1 when
// the triangle runs the edge lower to upper; and the triangle.
struct EdgeUse {
    std::uint32_t upperAndForward;
    std::uint32_t triangle;
};

EdgeUse edgeUse(int from, int to, std::uint32_t triangle) noexcept {
    return from < to ? EdgeUse{static_cast<std::uint32_t>(to) << 1 | 1, triangle}
                     : EdgeUse{static_cast<std::uint32_t>(from) << 1, triangle};
}

bool isDegenerate(const int* tri, long long numVertices) noexcept {
    const int a = tri[0], b = tri[1], c = tri[2];
    const bool inRange =
        a >= 0 && b >= 0 && c >= 0 && a < numVertices && b < numVertices && c < numVertices;
    return !inRange || a == b || b == c || c == a;
}

// The edge census and the shells, in three linear passes: count each vertex's edge uses as
// the lower end, file the uses by lower vertex (a counting sort), then group each vertex's
// uses by their upper vertex through a table indexed by vertex. `parent` holds kNone for a
// degenerate triangle on entry and the parent in the union of shells on return.
void censusAndShells(const int* corners, std::size_t numTriangles, std::size_t numVertices,
                     std::uint32_t* parent, MeshStats& stats, std::vector<OddEdge>& odd) {
    // Offsets into three uses per triangle: more than 32 bits can hold for over 1.4 billion.
    auto start = rawArray<std::size_t>(numVertices + 1);
    std::fill(start.get(), start.get() + numVertices + 1, std::size_t{0});
    std::size_t totalUses = 0;
    for (std::size_t t = 0; t < numTriangles; ++t) {
        if (parent[t] == kNone)
            continue;
        const int* tri = corners + 3 * t;
        ++start[std::min(tri[0], tri[1]) + 1];
        ++start[std::min(tri[1], tri[2]) + 1];
        ++start[std::min(tri[2], tri[0]) + 1];
        totalUses += 3;
    }
    for (std::size_t v = 0; v < numVertices; ++v)
        start[v + 1] += start[v];

    auto uses = rawArray<EdgeUse>(totalUses);
    {
        auto next = rawArray<std::size_t>(numVertices);
        std::copy(start.get(), start.get() + numVertices, next.get());
        for (std::size_t t = 0; t < numTriangles; ++t) {
            if (parent[t] == kNone)
                continue;
            const int* tri = corners + 3 * t;
            const auto triangle = static_cast<std::uint32_t>(t);
            uses[next[std::min(tri[0], tri[1])]++] = edgeUse(tri[0], tri[1], triangle);
            uses[next[std::min(tri[1], tri[2])]++] = edgeUse(tri[1], tri[2], triangle);
            uses[next[std::min(tri[2], tri[0])]++] = edgeUse(tri[2], tri[0], triangle);
        }
    }

    // For the upper vertex u of the lower vertex being grouped: the slot of its edge in
    // `groups`, valid while seenFor[u] names that lower vertex.
    auto seenFor = rawArray<std::uint32_t>(numVertices);
    auto slotOf = rawArray<std::uint32_t>(numVertices);
    std::fill(seenFor.get(), seenFor.get() + numVertices, kNone);
    std::vector<OddEdge> groups; // this lower vertex's edges
    const TriangleSets sets{parent};
    for (std::uint32_t lo = 0; lo < numVertices; ++lo) {
        groups.clear();
        for (std::size_t u = start[lo]; u < start[lo + 1]; ++u) {
            const std::uint32_t t = uses[u].triangle;
            const std::uint32_t upper = uses[u].upperAndForward >> 1;
            const std::uint32_t forward = uses[u].upperAndForward & 1;
            if (seenFor[upper] != lo) {
                seenFor[upper] = lo;
                slotOf[upper] = static_cast<std::uint32_t>(groups.size());
                groups.push_back({t, 1, forward});
                continue;
            }
            OddEdge& group = groups[slotOf[upper]];
            ++group.uses;
            group.forward += forward;
            sets.join(group.triangle, t);
        }
        for (const OddEdge& group : groups) {
            countEdge(stats.census, group.uses, group.forward);
            if (group.uses != 2 || group.forward != 1)
                odd.push_back(group);
        }
    }
}

} // namespace

MeshStats measureMesh(const znGeom::CompactMesh& mesh) {
    MeshStats stats;
    stats.vertices = mesh.getNumVertices();
    stats.triangles = mesh.getNumTriangles();

    const float* xyz = mesh.getVerticesRaw();
    const int* corners = mesh.getTrianglesRaw();
    const auto numVertices = static_cast<std::size_t>(stats.vertices);
    const auto numTriangles = static_cast<std::size_t>(stats.triangles);

    for (std::size_t v = 0; v < 3 * numVertices; v += 3)
        if (!std::isfinite(xyz[v]) || !std::isfinite(xyz[v + 1]) || !std::isfinite(xyz[v + 2]))
            ++stats.nonFiniteVertices;

    auto parent = rawArray<std::uint32_t>(numTriangles);
    std::vector<unsigned char> used(numVertices, 0); // by a triangle that is kept
    for (std::size_t t = 0; t < numTriangles; ++t) {
        const int* tri = corners + 3 * t;
        const bool degenerate = isDegenerate(tri, stats.vertices);
        parent[t] = degenerate ? kNone : static_cast<std::uint32_t>(t);
        stats.degenerateTriangles += degenerate;
        if (!degenerate)
            used[tri[0]] = used[tri[1]] = used[tri[2]] = 1;
    }
    if (stats.degenerateTriangles == stats.triangles)
        return stats;

    std::vector<OddEdge> odd;
    censusAndShells(corners, numTriangles, numVertices, parent.get(), stats, odd);

    // Flatten the sets in index order (each parent is already a root), then turn each root
    // into its shell's number, which its members copy: shells numbered by first triangle.
    for (std::size_t t = 0; t < numTriangles; ++t)
        if (parent[t] != kNone)
            parent[t] = parent[parent[t]];
    for (std::size_t t = 0; t < numTriangles; ++t) {
        if (parent[t] == kNone)
            continue;
        if (parent[t] == t) {
            parent[t] = static_cast<std::uint32_t>(stats.shells.size());
            stats.shells.emplace_back();
        } else {
            parent[t] = parent[parent[t]];
        }
    }

    // The measures, triangle by triangle, into the whole and into the shell.
    constexpr double inf = std::numeric_limits<double>::infinity();
    std::array<double, 3> lower{inf, inf, inf};
    std::array<double, 3> upper{-inf, -inf, -inf};
    double area2 = 0.0;                                    // twice the area
    std::vector<double> volume6(stats.shells.size(), 0.0); // six times the signed volume
    for (std::size_t t = 0; t < numTriangles; ++t) {
        if (parent[t] == kNone)
            continue;
        const int* tri = corners + 3 * t;
        const float* p[3] = {xyz + 3 * tri[0], xyz + 3 * tri[1], xyz + 3 * tri[2]};
        const double ux = p[1][0] - p[0][0], uy = p[1][1] - p[0][1], uz = p[1][2] - p[0][2];
        const double vx = p[2][0] - p[0][0], vy = p[2][1] - p[0][1], vz = p[2][2] - p[0][2];
        const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        area2 += std::sqrt(nx * nx + ny * ny + nz * nz);
        // p0 . (p1 x p2), expanded about p0 so that large offsets cancel before they multiply.
        volume6[parent[t]] += p[0][0] * nx + p[0][1] * ny + p[0][2] * nz;
        ++stats.shells[parent[t]].triangles;
    }
    // The box over the vertices, not the corners: a sixth of the visits.
    for (std::size_t v = 0; v < numVertices; ++v) {
        if (!used[v])
            continue;
        for (int k = 0; k < 3; ++k) {
            lower[k] = std::min(lower[k], static_cast<double>(xyz[3 * v + k]));
            upper[k] = std::max(upper[k], static_cast<double>(xyz[3 * v + k]));
        }
    }
    stats.lower = lower;
    stats.upper = upper;
    stats.area = area2 / 2.0;
    double total6 = 0.0;
    for (std::size_t s = 0; s < stats.shells.size(); ++s) {
        stats.shells[s].signedVolume = volume6[s] / 6.0;
        total6 += volume6[s];
    }
    stats.signedVolume = total6 / 6.0;

    // Each shell's census: its odd edges counted, the rest used twice each.
    std::vector<long long> oddUses(stats.shells.size(), 0);
    for (const OddEdge& edge : odd) {
        const std::uint32_t shell = parent[edge.triangle];
        countEdge(stats.shells[shell].census, edge.uses, edge.forward);
        oddUses[shell] += edge.uses;
    }
    for (std::size_t s = 0; s < stats.shells.size(); ++s)
        completeShellCensus(stats.shells[s].census, stats.shells[s].triangles, oddUses[s]);
    return stats;
}

} // namespace stlio
