#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace stlio::repair {

// The half-edges of a triangle array grouped by the edge (unordered pair of vertices) they run:
// half-edge 3t + k runs from corner k of triangle t to corner k + 1. Built by a counting sort on
// the lower vertex, so linear in the triangles whatever their order.
class EdgeTable {
public:
    EdgeTable(const std::vector<int>& triangles, std::size_t vertexCount);

    std::size_t edgeCount() const noexcept { return start.size() - 1; }
    std::uint32_t edgeOf(std::uint32_t halfEdge) const noexcept { return edge[halfEdge]; }
    std::uint32_t uses(std::uint32_t e) const noexcept { return start[e + 1] - start[e]; }
    const std::uint32_t* halfEdgesOf(std::uint32_t e) const noexcept {
        return grouped.data() + start[e];
    }
    // The other half-edge of an edge used by two triangles; the half-edge itself otherwise.
    std::uint32_t twin(std::uint32_t halfEdge) const noexcept {
        const std::uint32_t e = edge[halfEdge];
        if (uses(e) != 2)
            return halfEdge;
        const std::uint32_t* h = halfEdgesOf(e);
        return h[0] == halfEdge ? h[1] : h[0];
    }
    // Whether the vertices a and b are joined by an edge.
    bool joined(int a, int b) const noexcept;

private:
    std::vector<std::uint32_t> grouped; // half-edges, those of one edge together
    std::vector<std::uint32_t> start;   // of each edge in `grouped`, and one past the last
    std::vector<std::uint32_t> edge;    // of each half-edge
    std::vector<std::uint32_t> byLower; // of each vertex, its first edge as the lower vertex
    std::vector<int> upper;             // of each edge, its higher vertex
};

inline int cornerFrom(const std::vector<int>& triangles, std::uint32_t halfEdge) {
    return triangles[halfEdge];
}
inline int cornerTo(const std::vector<int>& triangles, std::uint32_t halfEdge) {
    return triangles[halfEdge % 3 == 2 ? halfEdge - 2 : halfEdge + 1];
}

} // namespace stlio::repair
