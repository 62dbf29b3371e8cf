#pragma once

// One vertex merge of a whole mesh, as the geometry tests run it, and the two counts it adds to
// the thread's statistics record.

#include <znBase/List.h>
#include <znBase/Progress.h>
#include <znGeom/CompactMesh.h>
#include <znGeom/MeshMerge.h>
#include <znGeom/MeshPlacement.h>
#include <znGeom/StandInExtension.h>

namespace stltest {

struct Merged {
    int mergedVertices, droppedTriangles;
};

inline Merged runMerge(znGeom::CompactMesh& mesh, float tolerance) {
    zn::list<znGeom::MeshPlacement> placements;
    znGeom::MeshMerge merge(mesh, placements, tolerance);
    znUtil::Progress progress;
    const znGeom::MeshAlgorithmStats before = znGeom::meshAlgorithmStats();
    merge.merge(progress);
    const znGeom::MeshAlgorithmStats& after = znGeom::meshAlgorithmStats();
    return {int(after.verticesMerged - before.verticesMerged),
            int(after.degenerateRemoved - before.degenerateRemoved)};
}

} // namespace stltest
