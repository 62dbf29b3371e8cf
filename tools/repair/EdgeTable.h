#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace stlio::repair {

// The half-edges of a triangle array and how they pair up: half-edge 3t + k runs from corner k
// of triangle t to corner k + 1. Built by a counting sort on each half-edge's lower vertex, so
// linear in the triangles whatever their order; 8 bytes a half-edge and 4 a vertex. It views
// the triangles, which must not change while it is used.
class EdgeTable {
public:
    EdgeTable(const std::vector<int>& triangles, std::size_t vertexCount);

    // The other half-edge of an edge used by two triangles; the half-edge itself otherwise.
    std::uint32_t twin(std::uint32_t halfEdge) const noexcept {
        return pair[halfEdge] & ~overusedBit;
    }
    // Its edge is used by one triangle: on the boundary.
    bool open(std::uint32_t halfEdge) const noexcept { return pair[halfEdge] == halfEdge; }
    // Its edge is used by more than two triangles.
    bool overused(std::uint32_t halfEdge) const noexcept { return pair[halfEdge] & overusedBit; }
    // Whether the vertices a and b are joined by an edge.
    bool joined(int a, int b) const noexcept;

private:
    static constexpr std::uint32_t overusedBit = 1u << 31;

    const std::vector<int>& corners;
    std::vector<std::uint32_t> first;   // of each vertex, its first half-edge in `byLower`
    std::vector<std::uint32_t> byLower; // half-edges by lower vertex, then by higher
    std::vector<std::uint32_t> pair;    // of each half-edge, as twin() gives it (and the bit)
};

inline int cornerFrom(const std::vector<int>& triangles, std::uint32_t halfEdge) {
    return triangles[halfEdge];
}
inline int cornerTo(const std::vector<int>& triangles, std::uint32_t halfEdge) {
    return triangles[halfEdge % 3 == 2 ? halfEdge - 2 : halfEdge + 1];
}

} // namespace stlio::repair
