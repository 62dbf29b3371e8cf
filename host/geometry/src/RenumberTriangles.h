#pragma once

namespace znUtil {
class Progress;
}

// The library's own, hidden: libGeometryAlg exports the host contract and the stand-in's
// extension only.
#pragma GCC visibility push(hidden)
namespace znGeom::detail {

// Rewrites the `count` triangles at `triangles` (three indices each) through `newIndex`, closing
// them up in order. A triangle is dropped when an index is outside [0, numVertices), maps to a
// negative index, or two of its corners map to one vertex. Reports `done` plus the triangles
// passed to `progress` at coarse steps. Returns the number of triangles kept.
int renumberTriangles(int* triangles, int count, const int* newIndex, int numVertices,
                      znUtil::Progress& progress, long long done);

// True when the `count` triangles at `triangles` are a soup's: triangle t is (3t, 3t+1, 3t+2)
// and they use all `numVertices` vertices.
bool isIdentitySoup(const int* triangles, int count, int numVertices);

// renumberTriangles for a soup: reads triangle t as (3t, 3t+1, 3t+2) and writes the kept ones to
// `out`, room for `count` triangles, which may be `newIndex` itself (a kept triangle never lands
// after the one it comes from). Counts them in `kept` as it goes, so that a caller interrupted by
// an exception knows how far it got.
void renumberSoupTriangles(int* out, int count, const int* newIndex, znUtil::Progress& progress,
                           long long done, int& kept);

} // namespace znGeom::detail
#pragma GCC visibility pop
