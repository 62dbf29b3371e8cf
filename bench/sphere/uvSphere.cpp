/*
 * Picks a segment and band count for a requested number of facets, and lays out the matching
 * positions in the order that forEachFacet's indices assume.
 */
#include "uvSphere.h"

#include <algorithm>
#include <cmath>

namespace stlbench {

std::vector<SpherePoint> spherePositions(const UvSphere& s, float radius) {
    std::vector<SpherePoint> points;
    points.reserve(static_cast<std::size_t>(s.positions()));
    points.push_back({0.0f, 0.0f, radius});
    const double pi = std::acos(-1.0);
    // Rings 1 to bands - 1 leave out the poles, which are single points; index 0 is north and the
    // last is south.
    for (int ring = 1; ring < s.bands; ++ring) {
        const double theta = pi * ring / s.bands;
        for (int seg = 0; seg < s.segments; ++seg) {
            const double phi = 2.0 * pi * seg / s.segments;
            points.push_back({static_cast<float>(radius * std::sin(theta) * std::cos(phi)),
                              static_cast<float>(radius * std::sin(theta) * std::sin(phi)),
                              static_cast<float>(radius * std::cos(theta))});
        }
    }
    points.push_back({0.0f, 0.0f, -radius});
    return points;
}

UvSphere uvSphereForFacets(std::int64_t facets) {
    // facets = 2 * segments * rings, with rings = bands - 1 close to segments / 2.
    const std::int64_t half = facets < 6 ? 3 : facets / 2;
    UvSphere best{3, 2};
    for (std::int64_t total = half; total >= 3; --total) {
        // The search starts where segments are twice the rings and moves to fewer rings until they
        // divide total. For 10 facets, total is 5: 2 rings fail, 1 gives 5 segments and 2 bands.
        std::int64_t rings = static_cast<std::int64_t>(std::llround(std::sqrt(total / 2.0)));
        for (std::int64_t r = std::max<std::int64_t>(1, rings); r >= 1; --r) {
            if (total % r == 0 && total / r >= 3)
                return {static_cast<int>(total / r), static_cast<int>(r + 1)};
        }
    }
    return best;
}

} // namespace stlbench
