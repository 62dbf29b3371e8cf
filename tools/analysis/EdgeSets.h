#pragma once

// The pieces of the edge census that the analysis reads back: the disjoint sets of triangles
// that become shells, and the edges that are not shared once each way by two triangles.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "MeshAnalysis.h"

namespace stlio::detail {

// A triangle with no parent: dropped as degenerate.
constexpr std::uint32_t noParent = std::numeric_limits<std::uint32_t>::max();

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
    std::uint32_t lower; // its vertices
    std::uint32_t upper;
    std::uint32_t triangle;
    std::uint32_t uses;
    std::uint32_t forward;
};

inline void countEdge(EdgeCensus& census, std::uint32_t uses, std::uint32_t forward) noexcept {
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

} // namespace stlio::detail
