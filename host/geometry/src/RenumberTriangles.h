#pragma once

namespace znUtil {
class Progress;
}

namespace znGeom::detail {

// Rewrites the `count` triangles at `triangles` (three indices each) through `newIndex`, closing
// them up in order. A triangle is dropped when an index is outside [0, numVertices), maps to a
// negative index, or two of its corners map to one vertex. Reports `done` plus the triangles
// passed to `progress` at coarse steps. Returns the number of triangles kept.
int renumberTriangles(int* triangles, int count, const int* newIndex, int numVertices,
                      znUtil::Progress& progress, long long done);

} // namespace znGeom::detail
