#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "EdgeSets.h"

namespace stlio::detail {

// The edge census of the kept triangles (parent[t] == t; noParent for a dropped one) and their
// shells, joined in `parent`, by a counting sort of all the edge uses by lower vertex: time and
// memory linear whatever the order of the triangles, about 12 bytes per triangle and 4 per
// vertex. `unions` is the number of joins that made two sets one.
void countEdges(const int* corners, std::size_t numTriangles, std::size_t numVertices,
                std::uint32_t* parent, EdgeCensus& census, std::vector<OddEdge>& odd,
                std::size_t& unions);

} // namespace stlio::detail
