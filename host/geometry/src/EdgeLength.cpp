/*
 * Estimates a mesh's usual edge length as the median over evenly spaced triangles, so the cost
 * stays bounded for large meshes.
 */
#include "EdgeLength.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "MeshPass.h"

namespace znGeom::detail {

double typicalEdgeLength(const float* xyz, int numVertices, const int* triangles,
                         int numTriangles) {
    constexpr int samples = 1024;
    std::vector<double> lengths;
    lengths.reserve(3 * samples);
    // 2047 triangles give step 1 and are all read; 2048 give step 2 and 1024 reads.
    const long long step = std::max(1, numTriangles / samples);
    for (long long t = 0; t < numTriangles; t += step) {
        const int* c = cornersOf(triangles, t);
        if (!cornersInRange(c, numVertices))
            continue;
        for (int k = 0; k < 3; ++k) {
            const float* p = xyz + static_cast<std::size_t>(c[k]) * 3;
            const float* q = xyz + static_cast<std::size_t>(c[(k + 1) % 3]) * 3;
            const double d =
                std::hypot(double(p[0]) - q[0], double(p[1]) - q[1], double(p[2]) - q[2]);
            // A NaN would break the ordering nth_element relies on; the triangle's finite edges
            // still count.
            if (std::isfinite(d))
                lengths.push_back(d);
        }
    }
    if (lengths.empty())
        return 0.0;
    // Upper median: of six lengths, the fourth smallest.
    auto middle = lengths.begin() + std::ptrdiff_t(lengths.size() / 2);
    std::nth_element(lengths.begin(), middle, lengths.end());
    return *middle;
}

} // namespace znGeom::detail
