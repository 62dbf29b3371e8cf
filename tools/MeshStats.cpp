#include "MeshStats.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <znGeom/CompactMesh.h>

namespace stlio {

namespace {

// An undirected edge as one sortable number: the lower index in the high half.
std::uint64_t edgeKey(int a, int b) noexcept {
    const auto lo = static_cast<std::uint32_t>(std::min(a, b));
    const auto hi = static_cast<std::uint32_t>(std::max(a, b));
    return (static_cast<std::uint64_t>(lo) << 32) | hi;
}

} // namespace

MeshStats measureMesh(const znGeom::CompactMesh& mesh) {
    MeshStats stats;
    stats.vertices = mesh.getNumVertices();
    stats.triangles = mesh.getNumTriangles();

    const float* xyz = mesh.getVerticesRaw();
    const int* corners = mesh.getTrianglesRaw();
    const long long numVertices = stats.vertices;

    constexpr double inf = std::numeric_limits<double>::infinity();
    std::array<double, 3> lower{inf, inf, inf};
    std::array<double, 3> upper{-inf, -inf, -inf};

    std::vector<std::uint64_t> keys;
    keys.reserve(static_cast<std::size_t>(stats.triangles) * 3);

    double area2 = 0.0;   // twice the area
    double volume6 = 0.0; // six times the signed volume
    for (long long t = 0; t < stats.triangles; ++t) {
        const int* tri = corners + 3 * t;
        const int a = tri[0], b = tri[1], c = tri[2];
        const bool inRange =
            a >= 0 && b >= 0 && c >= 0 && a < numVertices && b < numVertices && c < numVertices;
        if (!inRange || a == b || b == c || c == a) {
            ++stats.degenerateTriangles;
            continue;
        }
        const float* p[3] = {xyz + 3 * a, xyz + 3 * b, xyz + 3 * c};
        for (const float* v : p)
            for (int k = 0; k < 3; ++k) {
                lower[k] = std::min(lower[k], static_cast<double>(v[k]));
                upper[k] = std::max(upper[k], static_cast<double>(v[k]));
            }
        const double ux = p[1][0] - p[0][0], uy = p[1][1] - p[0][1], uz = p[1][2] - p[0][2];
        const double vx = p[2][0] - p[0][0], vy = p[2][1] - p[0][1], vz = p[2][2] - p[0][2];
        const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        area2 += std::sqrt(nx * nx + ny * ny + nz * nz);
        // p0 . (p1 x p2), expanded about p0 so that large offsets cancel before they multiply.
        volume6 += p[0][0] * nx + p[0][1] * ny + p[0][2] * nz;

        keys.push_back(edgeKey(a, b));
        keys.push_back(edgeKey(b, c));
        keys.push_back(edgeKey(c, a));
    }
    if (keys.empty())
        return stats;

    stats.lower = lower;
    stats.upper = upper;
    stats.area = area2 / 2.0;
    stats.signedVolume = volume6 / 6.0;

    std::sort(keys.begin(), keys.end());
    for (std::size_t i = 0; i < keys.size();) {
        std::size_t j = i + 1;
        while (j < keys.size() && keys[j] == keys[i])
            ++j;
        const std::size_t uses = j - i;
        ++stats.edges;
        if (uses == 1)
            ++stats.openEdges;
        else if (uses == 2)
            ++stats.manifoldEdges;
        else
            ++stats.overusedEdges;
        i = j;
    }
    return stats;
}

} // namespace stlio
