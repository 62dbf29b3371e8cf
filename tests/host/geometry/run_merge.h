#pragma once

// One vertex merge of a whole mesh, as the geometry tests run it, and the two counts it reports.

#include <znBase/List.h>
#include <znBase/Progress.h>
#include <znGeom/CompactMesh.h>
#include <znGeom/MeshMerge.h>
#include <znGeom/MeshPlacement.h>

namespace stltest {

struct Merged {
    int mergedVertices, droppedTriangles;
};

inline Merged runMerge(znGeom::CompactMesh& mesh, float tolerance) {
    zn::list<znGeom::MeshPlacement> placements;
    znGeom::MeshMerge merge(mesh, placements, tolerance);
    znUtil::Progress progress;
    merge.merge(progress);
    return {merge.getMergedVertices(), merge.getDroppedTriangles()};
}

} // namespace stltest
