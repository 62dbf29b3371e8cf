#include <znBase/List.h>
#include <znBase/Progress.h>
#include <znGeom/MeshAdjTris.h>
#include <znGeom/MeshAlgorithms.h>
#include <znGeom/MeshMerge.h>
#include <znGeom/MeshPlacement.h>

#include "stlImport.h"

namespace znTranslatorStl {

// The readers leave a triangle soup, three vertices of its own per triangle. Merging joins the
// corners that coincide within the tolerance (and may then drop repeated triangles); with merging
// off the mesh is only compacted. Working objects are scoped so that they are destroyed in the
// reverse order of their making: adjacency table, merge, placement list, progress.
void stlImport::mergeSTLData() {
    znUtil::Progress progress;
    if (wantMergeVertices()) {
        // One mesh, no instances: the merge works in the mesh's own coordinates.
        zn::list<znGeom::MeshPlacement> placements;
        znGeom::MeshMerge merger(*mesh, placements, getTolerance());
        merger.merge(progress);
        if (wantDeleteDuplicateTriangles()) {
            // Duplicates show only once their corners share vertices, so this follows the merge.
            znGeom::MeshAdjTris adjacency;
            znGeom::meshAdjTris(*mesh, adjacency);
            znGeom::meshRemoveDuplicateTris(*mesh, adjacency);
        }
    } else {
        znGeom::meshCompact(*mesh, progress);
    }
}

} // namespace znTranslatorStl
