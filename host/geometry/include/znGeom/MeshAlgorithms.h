#pragma once

#include <znBase/Progress.h>

// Threads: the algorithms keep no state between calls (their figures go to the calling thread's
// statistics record, where the stand-in's extension offers one), so calls on distinct meshes may
// run on several threads at once.

namespace znGeom {

class CompactMesh;
class MeshAdjTris;

// Fills `table` with the vertex-to-triangle adjacency of `mesh` (see MeshAdjTris), replacing
// what it held. Triangles with an index out of range are left out. Linear time.
void meshAdjTris(const CompactMesh& mesh, MeshAdjTris& table);

// Removes duplicate triangles: two triangles are duplicates when they use the same three
// vertices, in any order. The first in triangle order is kept and the order of the rest is kept.
// `table` must describe the mesh as it is now; it is stale afterwards. Vertices are untouched.
void meshRemoveDuplicateTris(CompactMesh& mesh, const MeshAdjTris& table);

// Drops triangles with an index out of range or a repeated index, drops vertices that no
// triangle uses, keeps the order of what remains and renumbers. Linear time.
void meshCompact(CompactMesh& mesh, znUtil::Progress& progress);

} // namespace znGeom
