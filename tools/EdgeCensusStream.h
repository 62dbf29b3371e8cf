#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "EdgeSets.h"

namespace stlio::detail {

// The edge census of the kept triangles (parent[t] == t; kNone for a dropped one) and their
// shells, joined in `parent`, in one pass in index order with only the open edges in memory.
// lastUse[v] is one more than the index of the last kept triangle that uses vertex v; `head`
// holds one zeroed entry per vertex. Returns false, with the census, `odd` and `parent` half
// done, when one vertex holds too many open edges, or the mesh too many, for the pass to stay
// fast.
bool streamEdgeCensus(const int* corners, std::size_t numTriangles, const std::uint32_t* lastUse,
                      std::uint32_t* head, std::uint32_t* parent, EdgeCensus& census,
                      std::vector<OddEdge>& odd, std::size_t& unions);

} // namespace stlio::detail
