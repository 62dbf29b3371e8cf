#include "MeshAnalysis.h"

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

#include "EdgeCensus.h"
#include "EdgeSets.h"

namespace stlio {

namespace {

using detail::noParent;
using detail::OddEdge;

// A shell's census from its odd edges and its triangle count: its uses are three per triangle,
// and every edge not counted odd is used twice.
void completeShellCensus(EdgeCensus& census, long long triangles, long long oddUses) {
    const long long soundEdges = (3 * triangles - oddUses) / 2;
    census.manifoldEdges += soundEdges;
    census.edges += soundEdges;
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
// added to the sums first then second. The analysis takes less time and fewer instructions so
// than one triangle at a time.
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

// Everything but the edges and the per-shell figures, in one pass over the triangles and one
// over the vertices. A kept triangle is its own parent, a dropped one has none; each vertex a
// kept triangle uses is marked in `used` (zeroed on entry).
void measureTriangles(const float* xyz, const int* corners, std::size_t numTriangles,
                      std::size_t numVertices, std::uint32_t* parent, std::uint8_t* used,
                      MeshMeasures& stats, double& volume6) {
    MeasureSums sums;
    const int* waiting = nullptr; // a kept triangle not measured yet, for a pair
    for (std::size_t t = 0; t < numTriangles; ++t) {
        const int* tri = corners + 3 * t;
        if (isDegenerate(tri, numVertices)) {
            parent[t] = noParent;
            ++stats.degenerateTriangles;
            continue;
        }
        parent[t] = static_cast<std::uint32_t>(t);
        used[tri[0]] = used[tri[1]] = used[tri[2]] = 1;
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
void numberShells(std::uint32_t* parent, std::size_t numTriangles, MeshMeasures& stats) {
    std::uint32_t shells = 0;
    std::vector<long long> triangles;
    for (std::size_t t = 0; t < numTriangles; ++t) {
        const std::uint32_t p = parent[t];
        if (p == noParent)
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

// The measures, with `parent` (one entry a triangle, written before it is read) left holding
// each kept triangle's shell, or its root where `oneShell` comes back true, and noParent for the
// others.
MeshMeasures measureInto(const znGeom::CompactMesh& mesh, std::uint32_t* parent, bool& oneShell,
                         std::vector<OddMeshEdge>* oddEdges = nullptr) {
    MeshMeasures stats;
    stats.vertices = mesh.getNumVertices();
    stats.triangles = mesh.getNumTriangles();
    const float* xyz = mesh.getVerticesRaw();
    const int* corners = mesh.getTrianglesRaw();
    const auto numVertices = static_cast<std::size_t>(stats.vertices);
    const auto numTriangles = static_cast<std::size_t>(stats.triangles);

    double volume6 = 0.0;
    {
        std::vector<std::uint8_t> used(numVertices);
        measureTriangles(xyz, corners, numTriangles, numVertices, parent, used.data(), stats,
                         volume6);
    }
    if (stats.degenerateTriangles == stats.triangles)
        return stats;

    std::vector<OddEdge> odd;
    std::size_t unions = 0;
    detail::countEdges(corners, numTriangles, numVertices, parent, stats.census, odd, unions);
    if (oddEdges) {
        oddEdges->reserve(odd.size());
        for (const OddEdge& edge : odd)
            oddEdges->push_back({edge.lower, edge.upper, edge.uses, edge.forward});
    }
    // Every join that made two sets one leaves one shell fewer. With one shell, every kept
    // triangle is in it and the parents need no numbering.
    const long long kept = stats.triangles - stats.degenerateTriangles;
    oneShell = kept - static_cast<long long>(unions) == 1;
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
            if (parent[t] != noParent)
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
        detail::countEdge(stats.shells[shell].census, edge.uses, edge.forward);
        oddUses[shell] += edge.uses;
    }
    for (std::size_t s = 0; s < stats.shells.size(); ++s)
        completeShellCensus(stats.shells[s].census, stats.shells[s].triangles, oddUses[s]);
    return stats;
}

// measureMesh(mesh, shellOf), and the odd edges into `oddEdges` where it is given.
MeshMeasures measureWithShells(const znGeom::CompactMesh& mesh, std::vector<std::uint32_t>& shellOf,
                               std::vector<OddMeshEdge>* oddEdges) {
    if (oddEdges)
        oddEdges->clear();
    shellOf.resize(static_cast<std::size_t>(mesh.getNumTriangles()));
    bool oneShell = false;
    MeshMeasures stats = measureInto(mesh, shellOf.data(), oneShell, oddEdges);
    if (oneShell)
        for (std::uint32_t& shell : shellOf)
            shell = shell == noParent ? noShell : 0;
    return stats;
}

} // namespace

MeshMeasures measureMesh(const znGeom::CompactMesh& mesh) {
    const std::unique_ptr<std::uint32_t[]> parent(
        new std::uint32_t[static_cast<std::size_t>(mesh.getNumTriangles())]);
    bool oneShell = false;
    return measureInto(mesh, parent.get(), oneShell);
}

MeshMeasures measureMesh(const znGeom::CompactMesh& mesh, std::vector<std::uint32_t>& shellOf) {
    return measureWithShells(mesh, shellOf, nullptr);
}

MeshMeasures measureMesh(const znGeom::CompactMesh& mesh, std::vector<std::uint32_t>& shellOf,
                         std::vector<OddMeshEdge>& oddEdges) {
    return measureWithShells(mesh, shellOf, &oddEdges);
}

std::vector<OddMeshEdge> findOddEdges(const znGeom::CompactMesh& mesh) {
    const auto numVertices = static_cast<std::size_t>(mesh.getNumVertices());
    const auto numTriangles = static_cast<std::size_t>(mesh.getNumTriangles());
    const int* corners = mesh.getTrianglesRaw();
    const std::unique_ptr<std::uint32_t[]> parent(new std::uint32_t[numTriangles]);
    for (std::size_t t = 0; t < numTriangles; ++t)
        parent[t] =
            isDegenerate(corners + 3 * t, numVertices) ? noParent : static_cast<std::uint32_t>(t);
    EdgeCensus census;
    std::vector<OddEdge> odd;
    std::size_t unions = 0;
    detail::countEdges(corners, numTriangles, numVertices, parent.get(), census, odd, unions);
    std::vector<OddMeshEdge> edges;
    edges.reserve(odd.size());
    for (const OddEdge& edge : odd)
        edges.push_back({edge.lower, edge.upper, edge.uses, edge.forward});
    return edges;
}

} // namespace stlio
