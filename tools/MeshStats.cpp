#include "MeshStats.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <znGeom/CompactMesh.h>

#include "WorkArena.h"

namespace stlio {

namespace {

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

// Triangles that share an edge, as disjoint sets in one array of parents. The lower root
// always wins, so every parent is below its child and one pass in index order numbers them.
struct TriangleSets {
    std::uint32_t* parent;
    std::size_t unions = 0; // joins that made two sets one

    std::uint32_t find(std::uint32_t t) const noexcept {
        while (parent[t] != t) {
            parent[t] = parent[parent[t]];
            t = parent[t];
        }
        return t;
    }
    // Both triangles end up pointing at the root, so that the next join of either finds it
    // at once.
    void join(std::uint32_t a, std::uint32_t b) noexcept {
        if (parent[a] == parent[b])
            return; // one parent, one set: most joins in a sound mesh
        const std::uint32_t ra = find(parent[a]);
        const std::uint32_t rb = find(parent[b]);
        const std::uint32_t r = std::min(ra, rb);
        unions += ra != rb;
        parent[ra] = r;
        parent[rb] = r;
        parent[a] = r;
        parent[b] = r;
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

bool isDegenerate(const int* tri, std::size_t numVertices) noexcept {
    // As unsigned, a negative index is out of range too.
    const auto a = static_cast<std::size_t>(static_cast<unsigned>(tri[0]));
    const auto b = static_cast<std::size_t>(static_cast<unsigned>(tri[1]));
    const auto c = static_cast<std::size_t>(static_cast<unsigned>(tri[2]));
    return (a >= numVertices) | (b >= numVertices) | (c >= numVertices) | (a == b) | (b == c) |
           (c == a);
}

// Twice the area of a triangle and six times its signed tetrahedron to the origin.
struct TriangleMeasure {
    double area2;
    double volume6;
};

inline __attribute__((always_inline)) TriangleMeasure measureTriangle(const float* xyz,
                                                                      const int* tri) noexcept {
    const float* p[3] = {xyz + 3 * tri[0], xyz + 3 * tri[1], xyz + 3 * tri[2]};
    const double ux = p[1][0] - p[0][0], uy = p[1][1] - p[0][1], uz = p[1][2] - p[0][2];
    const double vx = p[2][0] - p[0][0], vy = p[2][1] - p[0][1], vz = p[2][2] - p[0][2];
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    // p0 . (p1 x p2), expanded about p0 so that large offsets cancel before they multiply.
    return {std::sqrt(nx * nx + ny * ny + nz * nz), p[0][0] * nx + p[0][1] * ny + p[0][2] * nz};
}

// Two triangles' measures at once, lane by lane in packed doubles, with the operations of
// measureTriangle in its order, so that each lane's result is bit for bit the same; the two are
// added to the sums first then second. At 1M triangles (stlio_tool_bench, best of 15) the
// analysis takes 30.7 ms against 33.9 ms one triangle at a time: 326 M instructions, not 347 M.
struct MeasureSums {
    double area2 = 0.0;   // twice the area
    double volume6 = 0.0; // six times the signed volume

    void add(const TriangleMeasure& m) noexcept {
        area2 += m.area2;
        volume6 += m.volume6;
    }
};

#if defined(__SSE2__)
// A corner's three floats and a zero, read without reaching past them.
inline __m128 cornerAt(const float* xyz, int vertex) noexcept {
    const float* p = xyz + 3 * static_cast<std::ptrdiff_t>(vertex);
    // An unaligned 8-byte load: a vertex's floats are only 4-byte aligned.
    const __m128 xy = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
    return _mm_movelh_ps(xy, _mm_load_ss(p + 2));
}

// The x, y and z of a and b, each as the pair (a, b) widened to doubles.
struct PairXyz {
    __m128d x, y, z;
};

inline PairXyz widenPair(__m128 a, __m128 b) noexcept {
    const __m128 xy = _mm_unpacklo_ps(a, b); // ax bx ay by
    const __m128 z = _mm_unpackhi_ps(a, b);  // az bz
    return {_mm_cvtps_pd(xy), _mm_cvtps_pd(_mm_movehl_ps(xy, xy)), _mm_cvtps_pd(z)};
}

inline void measurePair(const float* xyz, const int* a, const int* b, MeasureSums& sums) noexcept {
    const __m128 a0 = cornerAt(xyz, a[0]), b0 = cornerAt(xyz, b[0]);
    const PairXyz u =
        widenPair(_mm_sub_ps(cornerAt(xyz, a[1]), a0), _mm_sub_ps(cornerAt(xyz, b[1]), b0));
    const PairXyz v =
        widenPair(_mm_sub_ps(cornerAt(xyz, a[2]), a0), _mm_sub_ps(cornerAt(xyz, b[2]), b0));
    const PairXyz p = widenPair(a0, b0);
    const __m128d nx = _mm_sub_pd(_mm_mul_pd(u.y, v.z), _mm_mul_pd(u.z, v.y));
    const __m128d ny = _mm_sub_pd(_mm_mul_pd(u.z, v.x), _mm_mul_pd(u.x, v.z));
    const __m128d nz = _mm_sub_pd(_mm_mul_pd(u.x, v.y), _mm_mul_pd(u.y, v.x));
    const __m128d area2 = _mm_sqrt_pd(
        _mm_add_pd(_mm_add_pd(_mm_mul_pd(nx, nx), _mm_mul_pd(ny, ny)), _mm_mul_pd(nz, nz)));
    const __m128d volume6 =
        _mm_add_pd(_mm_add_pd(_mm_mul_pd(p.x, nx), _mm_mul_pd(p.y, ny)), _mm_mul_pd(p.z, nz));
    sums.add({_mm_cvtsd_f64(area2), _mm_cvtsd_f64(volume6)});
    sums.add({_mm_cvtsd_f64(_mm_unpackhi_pd(area2, area2)),
              _mm_cvtsd_f64(_mm_unpackhi_pd(volume6, volume6))});
}
#else
inline void measurePair(const float* xyz, const int* a, const int* b, MeasureSums& sums) noexcept {
    sums.add(measureTriangle(xyz, a));
    sums.add(measureTriangle(xyz, b));
}
#endif

// One edge of the lower vertex being grouped.
struct EdgeGroup {
    std::uint32_t upper;
    std::uint32_t triangle; // its first use
    std::uint32_t uses;
    std::uint32_t forward; // uses that run it lower to upper
};

// The edge census and the shells from the edge uses filed by lower vertex. Each vertex's uses
// (six on average) are grouped by their upper vertex: a short bucket by a scan of the edges
// found so far, a long one (a fan's hub) through tables indexed by vertex, so that the work
// stays linear. Every group's triangles are joined into one shell.
template <typename Offset>
class EdgeGrouper {
public:
    // A bucket this long or shorter is scanned.
    static constexpr Offset kShortBucket = 16;

    EdgeGrouper(std::uint32_t* parent, EdgeCensus& census, std::vector<OddEdge>& odd,
                std::size_t& unions)
        : sets_{parent}, census_(census), odd_(odd), unions_(unions) {}

    ~EdgeGrouper() {
        unions_ = sets_.unions;
        census_.edges += soundEdges_;
        census_.manifoldEdges += soundEdges_;
    }

    void group(const EdgeUse* uses, Offset count) {
        if (count <= kShortBucket)
            groupShort(uses, count);
        else
            groupLong(uses, count);
    }

private:
    void groupShort(const EdgeUse* uses, Offset count) {
        EdgeGroup groups[kShortBucket + 1];
        std::uint32_t found = 0;
        std::uint32_t odd = 0;
        for (Offset u = 0; u < count; ++u) {
            const std::uint32_t upper = uses[u].upperAndForward >> 1;
            const std::uint32_t forward = uses[u].upperAndForward & 1;
            const std::uint32_t t = uses[u].triangle;
            groups[found].upper = upper; // the scan's sentinel: no bound to test
            std::uint32_t g = 0;
            while (groups[g].upper != upper)
                ++g;
            if (g == found) {
                groups[found++] = {upper, t, 1, forward};
                continue;
            }
            // Sound so far: this is the edge's second use, and it runs the other way.
            odd |= (groups[g].uses - 1) | (groups[g].forward ^ forward ^ 1);
            ++groups[g].uses;
            groups[g].forward += forward;
            sets_.join(groups[g].triangle, t);
        }
        // No edge had a third use, so with twice as many uses as edges each has two. This
        // check, the join that points both triangles at the root and the single shell left
        // unnumbered took the 1M-triangle analysis from 338 M to 322 M instructions and about
        // 7% less time (stlio_tool_bench, median of 12 alternating rounds).
        if (odd == 0 && count == 2 * found)
            soundEdges_ += found;
        else
            finish(groups, found);
    }

    // An open-addressing table of the bucket's edges by upper vertex, at most half full.
    void groupLong(const EdgeUse* uses, Offset count) {
        std::size_t size = 2 * kShortBucket;
        while (size < 2 * static_cast<std::size_t>(count))
            size *= 2;
        slots_.assign(size, kNone);
        long_.clear();
        const std::size_t mask = size - 1;
        for (Offset u = 0; u < count; ++u) {
            const std::uint32_t upper = uses[u].upperAndForward >> 1;
            const std::uint32_t forward = uses[u].upperAndForward & 1;
            const std::uint32_t t = uses[u].triangle;
            std::size_t at = (upper * 0x9E3779B1u) & mask; // Fibonacci hashing spreads runs
            while (slots_[at] != kNone && long_[slots_[at]].upper != upper)
                at = (at + 1) & mask;
            if (slots_[at] == kNone) {
                slots_[at] = static_cast<std::uint32_t>(long_.size());
                long_.push_back({upper, t, 1, forward});
                continue;
            }
            EdgeGroup& group = long_[slots_[at]];
            ++group.uses;
            group.forward += forward;
            sets_.join(group.triangle, t);
        }
        finish(long_.data(), long_.size());
    }

    void finish(const EdgeGroup* groups, std::size_t count) {
        for (std::size_t g = 0; g < count; ++g) {
            if (groups[g].uses == 2 && groups[g].forward == 1) {
                ++soundEdges_;
                continue;
            }
            countEdge(census_, groups[g].uses, groups[g].forward);
            odd_.push_back({groups[g].triangle, groups[g].uses, groups[g].forward});
        }
    }

    TriangleSets sets_;
    EdgeCensus& census_;
    std::vector<OddEdge>& odd_;
    std::size_t& unions_;
    long long soundEdges_ = 0;
    std::vector<std::uint32_t> slots_; // into long_
    std::vector<EdgeGroup> long_;
};

// The kept triangles' edge uses filed by lower vertex, a counting sort: on entry start[v + 2]
// holds vertex v's count, and after the prefix sums start[v + 1] is where its uses begin;
// filing moves that on to where they end, so that vertex v's uses are start[v] to start[v + 1].
// Then each vertex's uses are grouped into edges.
template <typename Offset>
void censusAndShells(const int* corners, std::size_t numTriangles, std::size_t numVertices,
                     Offset* start, std::uint32_t* parent, EdgeCensus& census,
                     std::vector<OddEdge>& odd, std::size_t& unions) {
    for (std::size_t v = 2; v < numVertices + 2; ++v)
        start[v] += start[v - 1];
    WorkArena arena(WorkArena::room<EdgeUse>(start[numVertices + 1]));
    EdgeUse* uses = arena.take<EdgeUse>(start[numVertices + 1]);
    Offset* next = start + 1;
    for (std::size_t t = 0; t < numTriangles; ++t) {
        if (parent[t] == kNone)
            continue;
        const int* tri = corners + 3 * t;
        const auto triangle = static_cast<std::uint32_t>(t);
        uses[next[std::min(tri[0], tri[1])]++] = edgeUse(tri[0], tri[1], triangle);
        uses[next[std::min(tri[1], tri[2])]++] = edgeUse(tri[1], tri[2], triangle);
        uses[next[std::min(tri[2], tri[0])]++] = edgeUse(tri[2], tri[0], triangle);
    }
    EdgeGrouper<Offset> grouper(parent, census, odd, unions);
    for (std::size_t lo = 0; lo < numVertices; ++lo)
        if (start[lo + 1] > start[lo])
            grouper.group(uses + start[lo], start[lo + 1] - start[lo]);
}

// Everything but the edges and the per-shell figures, in one pass over the triangles and one
// over the vertices; each kept triangle's edge uses counted by lower vertex into start[v + 2],
// and its vertices marked in `used`. Both arrays come in zeroed.
template <typename Offset>
void measureTriangles(const float* xyz, const int* corners, std::size_t numTriangles,
                      std::size_t numVertices, Offset* start, std::uint32_t* parent,
                      unsigned char* used, MeshStats& stats, double& volume6) {
    MeasureSums sums;
    const int* waiting = nullptr; // a kept triangle not measured yet, for a pair
    for (std::size_t t = 0; t < numTriangles; ++t) {
        const int* tri = corners + 3 * t;
        if (isDegenerate(tri, numVertices)) {
            parent[t] = kNone;
            ++stats.degenerateTriangles;
            continue;
        }
        parent[t] = static_cast<std::uint32_t>(t);
        used[tri[0]] = used[tri[1]] = used[tri[2]] = 1;
        ++start[std::min(tri[0], tri[1]) + 2];
        ++start[std::min(tri[1], tri[2]) + 2];
        ++start[std::min(tri[2], tri[0]) + 2];
        if (waiting) {
            measurePair(xyz, waiting, tri, sums);
            waiting = nullptr;
        } else {
            waiting = tri;
        }
    }
    if (waiting)
        sums.add(measureTriangle(xyz, waiting));
    stats.area = sums.area2 / 2.0;
    volume6 = sums.volume6;

    // The box over the vertices, not the corners: a sixth of the visits.
    constexpr double inf = std::numeric_limits<double>::infinity();
    std::array<double, 3> lower{inf, inf, inf};
    std::array<double, 3> upper{-inf, -inf, -inf};
    for (std::size_t v = 0; v < numVertices; ++v) {
        const float* p = xyz + 3 * v;
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2]))
            ++stats.nonFiniteVertices;
        if (!used[v])
            continue;
        for (int k = 0; k < 3; ++k) {
            lower[k] = std::min(lower[k], static_cast<double>(p[k]));
            upper[k] = std::max(upper[k], static_cast<double>(p[k]));
        }
    }
    if (stats.degenerateTriangles < stats.triangles) {
        stats.lower = lower;
        stats.upper = upper;
    }
}

// Turns the sets into shell numbers in index order: a root gets the next number, any other
// triangle its parent's, already numbered since every parent is below its child.
void numberShells(std::uint32_t* parent, std::size_t numTriangles, MeshStats& stats) {
    std::uint32_t shells = 0;
    std::vector<long long> triangles;
    for (std::size_t t = 0; t < numTriangles; ++t) {
        const std::uint32_t p = parent[t];
        if (p == kNone)
            continue;
        if (p == t) {
            parent[t] = shells++;
            triangles.push_back(1);
        } else {
            parent[t] = parent[p];
            ++triangles[parent[t]];
        }
    }
    stats.shells.resize(shells);
    for (std::uint32_t s = 0; s < shells; ++s)
        stats.shells[s].triangles = triangles[s];
}

template <typename Offset>
MeshStats measureWith(const znGeom::CompactMesh& mesh) {
    MeshStats stats;
    stats.vertices = mesh.getNumVertices();
    stats.triangles = mesh.getNumTriangles();
    const float* xyz = mesh.getVerticesRaw();
    const int* corners = mesh.getTrianglesRaw();
    const auto numVertices = static_cast<std::size_t>(stats.vertices);
    const auto numTriangles = static_cast<std::size_t>(stats.triangles);

    WorkArena arena(WorkArena::room<std::uint32_t>(numTriangles) +
                    WorkArena::room<Offset>(numVertices + 2) +
                    WorkArena::room<unsigned char>(numVertices));
    std::uint32_t* parent = arena.take<std::uint32_t>(numTriangles);
    Offset* start = arena.take<Offset>(numVertices + 2);
    unsigned char* used = arena.take<unsigned char>(numVertices); // by a triangle that is kept
    double volume6 = 0.0;
    measureTriangles(xyz, corners, numTriangles, numVertices, start, parent, used, stats, volume6);
    if (stats.degenerateTriangles == stats.triangles)
        return stats;

    std::vector<OddEdge> odd;
    std::size_t unions = 0;
    censusAndShells(corners, numTriangles, numVertices, start, parent, stats.census, odd, unions);
    // Every join that made two sets one leaves one shell fewer. With one shell, every kept
    // triangle is in it and the parents need no numbering.
    const long long kept = stats.triangles - stats.degenerateTriangles;
    const bool oneShell = kept - static_cast<long long>(unions) == 1;
    if (oneShell) {
        stats.shells.resize(1);
        stats.shells[0].triangles = kept;
    } else {
        numberShells(parent, numTriangles, stats);
    }

    // Each shell's volume: with one shell, the whole mesh's; with more, summed again by shell.
    std::vector<double> shellVolume6(stats.shells.size(), 0.0);
    if (stats.shells.size() == 1) {
        shellVolume6[0] = volume6;
    } else {
        for (std::size_t t = 0; t < numTriangles; ++t)
            if (parent[t] != kNone)
                shellVolume6[parent[t]] += measureTriangle(xyz, corners + 3 * t).volume6;
    }
    double total6 = 0.0;
    for (std::size_t s = 0; s < stats.shells.size(); ++s) {
        stats.shells[s].signedVolume = shellVolume6[s] / 6.0;
        total6 += shellVolume6[s];
    }
    stats.signedVolume = total6 / 6.0;

    // Each shell's census: its odd edges counted, the rest used twice each.
    std::vector<long long> oddUses(stats.shells.size(), 0);
    for (const OddEdge& edge : odd) {
        const std::uint32_t shell = oneShell ? 0 : parent[edge.triangle];
        countEdge(stats.shells[shell].census, edge.uses, edge.forward);
        oddUses[shell] += edge.uses;
    }
    for (std::size_t s = 0; s < stats.shells.size(); ++s)
        completeShellCensus(stats.shells[s].census, stats.shells[s].triangles, oddUses[s]);
    return stats;
}

} // namespace

MeshStats measureMesh(const znGeom::CompactMesh& mesh) {
    // Offsets into three uses per triangle: 32 bits hold them below 1.4 billion triangles.
    const auto uses = 3 * static_cast<unsigned long long>(std::max(mesh.getNumTriangles(), 0));
    return uses <= std::numeric_limits<std::uint32_t>::max() ? measureWith<std::uint32_t>(mesh)
                                                             : measureWith<std::uint64_t>(mesh);
}

} // namespace stlio
