#pragma once

#include <znBase/List.h>
#include <znBase/Progress.h>
#include <znGeom/MeshPlacement.h>

// Threads: a merge keeps no state between calls (its figures go to the calling thread's
// statistics record, where the stand-in's extension offers one), so merges of distinct meshes
// may run on several threads at once.

namespace znGeom {

class CompactMesh;

// Merges the vertices of a mesh that lie within a tolerance of each other, in place.
class MeshMerge {
public:
    // Binds the algorithm to `mesh`, which must outlive it. The placements are kept for the host
    // (instances of the mesh); merging works in the mesh's own coordinates.
    MeshMerge(CompactMesh& mesh, const zn::list<MeshPlacement>& placements, float tolerance);
    ~MeshMerge();

    // Greedy and deterministic, in vertex order: a vertex joins the earliest kept vertex whose
    // Euclidean distance to it is at most the tolerance, otherwise it is kept. Kept vertices keep
    // their exact coordinates (and attributes), in order of first appearance. Triangles are
    // renumbered; a triangle with an index out of range, or two corners on one vertex, is
    // dropped; the order of the rest is kept. The vertex array shrinks to the kept vertices.
    // Tolerance 0 merges exactly equal coordinates (0.0 and -0.0 are equal); a negative or NaN
    // tolerance merges nothing; a vertex with a NaN or infinite coordinate is never merged.
    // Expected linear time.
    void merge(znUtil::Progress& progress);

    float getTolerance() const noexcept { return tolerance; }
    const zn::list<MeshPlacement>& getPlacements() const noexcept { return placements; }

private:
    CompactMesh& mesh;
    zn::list<MeshPlacement> placements;
    float tolerance;
};

} // namespace znGeom
