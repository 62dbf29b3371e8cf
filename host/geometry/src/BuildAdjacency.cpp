#include <znGeom/CompactMesh.h>
#include <znGeom/MeshAdjTris.h>
#include <znGeom/MeshAlgorithms.h>

#include <cstddef>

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

// A counting sort by vertex: count each row, turn the counts into row ends, then file the
// triangles from the last back so that each row comes out ascending and its end moves back to
// its start, leaving the row starts without a pass to shift them.
void meshAdjTris(const CompactMesh& mesh, MeshAdjTris& table) {
    const int numVertices = mesh.getNumVertices();
    const int numTriangles = mesh.getNumTriangles();
    const int* triangles = mesh.getTrianglesRaw();

    // Fresh arrays, which read as zero without being written: the counts start from zero, and the
    // rows are all written below. What the table held is let go first, so that only one table is
    // held at a time. (Vectors, which clear what they get, make the import slower: the arrays'
    // pages are then written twice and not advised for huge pages.)
    table.triangles = MeshAdjTris::Ints();
    table.offsets = MeshAdjTris::Ints();
    MeshAdjTris::Ints& offsets = table.offsets;
    offsets.resize(static_cast<std::size_t>(numVertices) + 1);
    int* ends = offsets.data();
    // Triangles with an index out of range or a repeated corner: a merged mesh has none, and
    // then the filing needs no test per triangle.
    int unusual = 0;
    for (int t = 0; t < numTriangles; ++t) {
        const int* c = detail::cornersOf(triangles, t);
        const int a = c[0], b = c[1], d = c[2];
        if (detail::cornersInRange(c, numVertices) & !detail::repeatsCorner(a, b, d)) {
            ++ends[a];
            ++ends[b];
            ++ends[d];
        } else {
            ++unusual;
            forDistinctCorners(c, numVertices, [&](int v) { ++ends[v]; });
        }
    }
    for (int v = 1; v < numVertices; ++v)
        ends[v] += ends[v - 1];
    const int entries = numVertices > 0 ? ends[numVertices - 1] : 0;
    offsets[numVertices] = entries;

    table.triangles.resize(static_cast<std::size_t>(entries));
    int* rows = table.triangles.data();
    if (unusual == 0) {
        // The corners and positions are read before any store, which the compiler would
        // otherwise have to assume might change them. Filed so, without tests, the table is
        // built faster than forwards with a test per corner.
        for (int t = numTriangles - 1; t >= 0; --t) {
            const int* c = detail::cornersOf(triangles, t);
            const int a = c[0], b = c[1], d = c[2];
            const int atA = --ends[a], atB = --ends[b], atD = --ends[d];
            rows[atA] = t;
            rows[atB] = t;
            rows[atD] = t;
        }
    } else {
        for (int t = numTriangles - 1; t >= 0; --t)
            forDistinctCorners(detail::cornersOf(triangles, t), numVertices,
                               [&](int v) { rows[--ends[v]] = t; });
    }
    table.numTriangles = numTriangles;
}

} // namespace znGeom
