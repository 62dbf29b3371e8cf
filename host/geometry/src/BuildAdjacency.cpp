#include <znGeom/CompactMesh.h>
#include <znGeom/MeshAdjTris.h>
#include <znGeom/MeshAlgorithms.h>

#include <cstddef>

#include "HugePages.h"
#include "MeshPass.h"

namespace znGeom {

namespace {

// Calls use(v) once for each distinct vertex of the triangle at c; not at all when an index is out
// of range.
template <class Use>
void forDistinctCorners(const int* c, int numVertices, Use use) {
    if (!detail::cornersInRange(c, numVertices))
        return;
    use(c[0]);
    if (c[1] != c[0])
        use(c[1]);
    if (c[2] != c[0] && c[2] != c[1])
        use(c[2]);
}

} // namespace

// A counting sort by vertex: count each row, turn the counts into row starts, then fill the rows
// in triangle order so that each comes out ascending.
void meshAdjTris(const CompactMesh& mesh, MeshAdjTris& table) {
    const int numVertices = mesh.getNumVertices();
    const int numTriangles = mesh.getNumTriangles();
    const int* triangles = mesh.getTrianglesRaw();

    std::vector<int>& offsets = table.offsets;
    detail::assignAdvised(offsets, static_cast<std::size_t>(numVertices) + 1, 0);
    int* counts = offsets.data() + 1;
    for (int t = 0; t < numTriangles; ++t)
        forDistinctCorners(detail::cornersOf(triangles, t), numVertices,
                           [&](int v) { ++counts[v]; });
    for (int v = 0; v < numVertices; ++v)
        offsets[v + 1] += offsets[v];

    // offsets[v] serves as row v's write position and ends up at the start of row v + 1.
    detail::assignAdvised(table.triangles, static_cast<std::size_t>(offsets[numVertices]), 0);
    int* rows = table.triangles.data();
    for (int t = 0; t < numTriangles; ++t)
        forDistinctCorners(detail::cornersOf(triangles, t), numVertices,
                           [&](int v) { rows[offsets[v]++] = t; });
    for (int v = numVertices; v > 0; --v)
        offsets[v] = offsets[v - 1];
    offsets[0] = 0;
    table.numTriangles = numTriangles;
}

} // namespace znGeom
