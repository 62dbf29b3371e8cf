#include <znGeom/MeshMerge.h>

#include <cstddef>
#include <memory>

#include <znGeom/CompactMesh.h>
#include <znGeom/MeshStats.h>

#include "EdgeLength.h"
#include "HugePages.h"
#include "MergeTargets.h"
#include "MeshPass.h"
#include "RenumberTriangles.h"

namespace znGeom {

MeshMerge::MeshMerge(CompactMesh& mesh, const zn::list<MeshPlacement>& placements, float tolerance)
    : mesh(mesh), placements(placements), tolerance(tolerance) {}

MeshMerge::~MeshMerge() = default;

void MeshMerge::merge(znUtil::Progress& progress) {
    const int numVertices = mesh.getNumVertices();
    const int numTriangles = mesh.getNumTriangles();
    progress.begin("merge vertices", static_cast<long long>(numVertices) + numTriangles);

    // Uninitialised on purpose: the pass writes every entry.
    const std::unique_ptr<int[]> index = detail::workArray(static_cast<std::size_t>(numVertices));
    // The grid's cells are sized from the usual edge of the mesh.
    const double edgeLength = detail::typicalEdgeLength(mesh.getVerticesRaw(), numVertices,
                                                        mesh.getTrianglesRaw(), numTriangles);
    detail::findMergeTargets(mesh.getVerticesRaw(), numVertices, tolerance, edgeLength, index.get(),
                             progress);

    // Close up the kept vertices in order and turn targets into new indices: a target lies
    // before the vertex that joins it, so its new index is known by then.
    int* const newIndex = index.get();
    const int kept = detail::closeUpKeptVertices(
        mesh, newIndex, [newIndex](int v) { return newIndex[v] < 0; },
        [newIndex](int v) { newIndex[v] = newIndex[newIndex[v]]; });

    const int keptTriangles = detail::renumberTriangles(
        mesh.getTrianglesRaw(), numTriangles, index.get(), numVertices, progress, numVertices);
    mesh.resizeTriangleArray(keptTriangles);

    mergedVertices = numVertices - kept;
    droppedTriangles = numTriangles - keptTriangles;
    MeshAlgorithmStats& stats = meshAlgorithmStats();
    stats.verticesMerged += mergedVertices;
    stats.degenerateRemoved += droppedTriangles;
    progress.end();
}

} // namespace znGeom
