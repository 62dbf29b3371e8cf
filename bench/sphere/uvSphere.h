#pragma once

// The closed test surface of the benchmarks: a UV sphere, its positions computed once each so
// that every facet sharing a corner repeats the same bits, its facets counterclockwise seen from
// outside. The one generator behind the STL files (uvSphereSTL.h) and the in-memory soups
// (sphereSoup.h) the benchmarks read.

#include <cstdint>
#include <vector>

namespace stlbench {

// A sphere of `segments` longitude segments and `bands` latitude bands with a pole at each end:
// 2 * segments * (bands - 1) facets on segments * (bands - 1) + 2 distinct positions.
struct UvSphere {
    int segments = 0;
    int bands = 0;

    std::int64_t facets() const { return 2LL * segments * (bands - 1); }
    std::int64_t positions() const { return static_cast<std::int64_t>(segments) * (bands - 1) + 2; }
};

// The sphere of exactly `facets` facets whose shape is closest to two segments per band
// (1,000,000 facets: 1000 segments, 501 bands, 500,002 positions). Segments and bands are at
// least 3 and 2; an odd count or one below 6 gives the nearest smaller count that can be made.
UvSphere uvSphereForFacets(std::int64_t facets);

struct SpherePoint {
    float x, y, z;
};

// The distinct positions on a sphere of `radius` about the origin: the north pole, each
// latitude ring from north to south, then the south pole.
std::vector<SpherePoint> spherePositions(const UvSphere& sphere, float radius);

// Calls `emit(a, b, c)` with the position indices of every facet, in file order: the north
// cap, the bands from north to south, the south cap.
template <typename Emit>
void forEachFacet(const UvSphere& s, Emit&& emit) {
    const int south = 1 + s.segments * (s.bands - 1);
    auto ringPoint = [&](int ring, int seg) {
        return 1 + (ring - 1) * s.segments + seg % s.segments;
    };
    for (int seg = 0; seg < s.segments; ++seg)
        emit(0, ringPoint(1, seg), ringPoint(1, seg + 1));
    for (int ring = 1; ring + 1 < s.bands; ++ring) {
        for (int seg = 0; seg < s.segments; ++seg) {
            const int a = ringPoint(ring, seg), b = ringPoint(ring, seg + 1);
            const int c = ringPoint(ring + 1, seg), d = ringPoint(ring + 1, seg + 1);
            emit(a, c, d);
            emit(a, d, b);
        }
    }
    for (int seg = 0; seg < s.segments; ++seg)
        emit(south, ringPoint(s.bands - 1, seg + 1), ringPoint(s.bands - 1, seg));
}

} // namespace stlbench
