#pragma once

#include <cstdint>

// The library's own, hidden: libGeometryAlg exports the host contract and the stand-in's
// extension only.
#pragma GCC visibility push(hidden)
namespace znGeom::detail {

// Whether the calling thread asked for degenerateWritten (see countWrittenDegenerate()).
bool countsWrittenDegenerate() noexcept;

// Of the `count` triangles at `triangles` (three indices into `numVertices` vertices at `xyz`),
// those a merge will drop for what they already are: two corners on one index, or, when
// `equalPositionsMerge`, two corners at exactly equal finite positions. A triangle with an index
// out of range is not one of them.
std::int64_t writtenDegenerateTriangles(const float* xyz, int numVertices, const int* triangles,
                                        int count, bool equalPositionsMerge);

} // namespace znGeom::detail
#pragma GCC visibility pop
