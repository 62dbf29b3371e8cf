/*
 * Removes in place the triangles with a bad or repeated index and the vertices that no remaining
 * triangle uses. One pass marks the used vertices in an index array, closing up the vertices turns
 * the marks into new indices, and renumbering the triangles reads them.
 */
#include <znGeom/CompactMesh.h>
#include <znGeom/MeshAlgorithms.h>
#include <znGeom/MeshArray.h>
#include <znGeom/StandInExtension.h>

#include <algorithm>
#include <cstddef>

#include "MeshPass.h"
#include "RenumberTriangles.h"

namespace znGeom {

void meshCompact(CompactMesh& mesh, znUtil::Progress& progress) {
    const int numVertices = mesh.getNumVertices();
    const int numTriangles = mesh.getNumTriangles();
    // Two passes over the triangles, one over the vertices: 4 vertices and 2 triangles give 8
    // steps, renumbering from step 6.
    progress.begin("compact mesh", static_cast<long long>(numVertices) + 2LL * numTriangles);

    // -1: unused so far; 0: used by a good triangle; then the vertex's new index.
    MeshArray<int> index;
    index.resize(static_cast<std::size_t>(numVertices));
    std::fill_n(index.data(), numVertices, -1);
    const int* triangles = mesh.getTrianglesRaw();
    for (int t = 0; t < numTriangles; ++t) {
        detail::reportAtStep(progress, t);
        const int* c = detail::cornersOf(triangles, t);
        // The range test comes first because the corners then serve as subscripts; a vertex used
        // only by bad triangles stays -1 and is dropped.
        if (detail::cornersInRange(c, numVertices) && !detail::repeatsCorner(c[0], c[1], c[2]))
            index[c[0]] = index[c[1]] = index[c[2]] = 0;
    }

    int* const newIndex = index.data();
    const int kept = detail::closeUpKeptVertices(
        mesh, newIndex, [newIndex](int v) { return newIndex[v] == 0; }, [](int) {});

    // Good triangles map one to one; the bad ones still have a bad or repeated index afterwards.
    const int keptTriangles =
        detail::renumberTriangles(mesh.getTrianglesRaw(), numTriangles, index.data(), numVertices,
                                  progress, static_cast<long long>(numTriangles) + numVertices);
    mesh.resizeTriangleArray(keptTriangles);
    MeshAlgorithmStats& stats = meshAlgorithmStats();
    // Added to, not set, so the figures of successive calls on a thread accumulate.
    stats.degenerateRemoved += numTriangles - keptTriangles;
    stats.unusedVerticesRemoved += numVertices - kept;
    progress.end();
}

} // namespace znGeom
