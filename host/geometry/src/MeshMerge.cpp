#include <znGeom/MeshMerge.h>

#include <cstddef>

#include <znGeom/CompactMesh.h>
#include <znGeom/MeshArray.h>
#include <znGeom/StandInExtension.h>

#include "EdgeLength.h"
#include "MergeTargets.h"
#include "MeshPass.h"
#include "RenumberTriangles.h"
#include "WrittenDegenerate.h"

namespace znGeom {

namespace {

// Puts a soup's triangles back where the merge used their array for its index, unless
// dismissed: an exception out of the merge must leave the mesh as a merge with an index of its
// own would, the first `renumbered` triangles rewritten and every index after them still the
// soup's, k at position k.
class SoupTrianglesGuard {
public:
    explicit SoupTrianglesGuard(CompactMesh& mesh) : mesh(mesh) {}
    SoupTrianglesGuard(const SoupTrianglesGuard&) = delete;
    SoupTrianglesGuard& operator=(const SoupTrianglesGuard&) = delete;
    ~SoupTrianglesGuard() {
        if (!armed)
            return;
        int* const triangles = mesh.getTrianglesRaw();
        for (int k = 3 * renumbered; k < 3 * mesh.getNumTriangles(); ++k)
            triangles[k] = k;
    }
    void arm() noexcept { armed = true; }
    void dismiss() noexcept { armed = false; }

    int renumbered = 0;

private:
    CompactMesh& mesh;
    bool armed = false;
};

} // namespace

MeshMerge::MeshMerge(CompactMesh& mesh, const zn::list<MeshPlacement>& placements, float tolerance)
    : mesh(mesh), placements(placements), tolerance(tolerance) {}

MeshMerge::~MeshMerge() = default;

void MeshMerge::merge(znUtil::Progress& progress) {
    const int numVertices = mesh.getNumVertices();
    const int numTriangles = mesh.getNumTriangles();
    progress.begin("merge vertices", static_cast<long long>(numVertices) + numTriangles);
    MeshAlgorithmStats& stats = meshAlgorithmStats();
    // Before the pass: a soup's triangles become its index. Equal positions merge unless the
    // tolerance merges nothing.
    if (detail::countsWrittenDegenerate())
        stats.degenerateWritten += detail::writtenDegenerateTriangles(
            mesh.getVerticesRaw(), numVertices, mesh.getTrianglesRaw(), numTriangles,
            tolerance >= 0.0f);

    // The grid's cells are sized from the usual edge of the mesh.
    const double edgeLength = detail::typicalEdgeLength(mesh.getVerticesRaw(), numVertices,
                                                        mesh.getTrianglesRaw(), numTriangles);
    // A soup's triangles say nothing the vertex order does not, and their array has one int per
    // vertex: it serves as the index, which lowers the import's peak memory and its page faults.
    const bool soup = numTriangles > 0 &&
                      detail::isIdentitySoup(mesh.getTrianglesRaw(), numTriangles, numVertices);
    SoupTrianglesGuard soupTriangles(mesh);
    MeshArray<int> ownIndex; // written whole by the pass
    if (soup) {
        soupTriangles.arm();
    } else {
        ownIndex.resize(static_cast<std::size_t>(numVertices));
    }
    int* const newIndex = soup ? mesh.getTrianglesRaw() : ownIndex.data();
    detail::findMergeTargets(mesh.getVerticesRaw(), numVertices, tolerance, edgeLength, newIndex,
                             progress);

    // Close up the kept vertices in order and turn targets into new indices: a target lies
    // before the vertex that joins it, so its new index is known by then.
    const int kept = detail::closeUpKeptVertices(
        mesh, newIndex, [newIndex](int v) { return newIndex[v] < 0; },
        [newIndex](int v) { newIndex[v] = newIndex[newIndex[v]]; });

    int keptTriangles = 0;
    if (soup) {
        detail::renumberSoupTriangles(newIndex, numTriangles, newIndex, progress, numVertices,
                                      soupTriangles.renumbered);
        soupTriangles.dismiss();
        keptTriangles = soupTriangles.renumbered;
    } else {
        keptTriangles = detail::renumberTriangles(mesh.getTrianglesRaw(), numTriangles, newIndex,
                                                  numVertices, progress, numVertices);
    }
    mesh.resizeTriangleArray(keptTriangles);

    stats.verticesMerged += numVertices - kept;
    stats.degenerateRemoved += numTriangles - keptTriangles;
    progress.end();
}

} // namespace znGeom
