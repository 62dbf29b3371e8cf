#pragma once

#include <znGeom/MeshArray.h>

// Threads: a table is unguarded: one table belongs to one thread at a time.

namespace znGeom {

class CompactMesh;

// Vertex-to-triangle adjacency of a mesh, in compressed rows: the triangles that use vertex v
// are triangles[offsets[v]] to triangles[offsets[v + 1] - 1], in increasing order. A triangle
// that uses a vertex twice is listed once for it. Filled by meshAdjTris().
class MeshAdjTris {
public:
    MeshAdjTris() = default;
    virtual ~MeshAdjTris();

    int getNumVertices() const noexcept {
        return offsets.empty() ? 0 : static_cast<int>(offsets.size() - 1);
    }
    int getNumTriangles() const noexcept { return numTriangles; }
    // Number of triangles that use vertex v.
    int degree(int v) const noexcept { return offsets[v + 1] - offsets[v]; }
    const int* begin(int v) const noexcept { return triangles.data() + offsets[v]; }
    const int* end(int v) const noexcept { return triangles.data() + offsets[v + 1]; }

    // Filled by meshAdjTris(); hosts read them through the accessors above.
    using Ints = MeshArray<int>;
    Ints offsets;         // numVertices + 1 entries
    Ints triangles;       // triangle indices
    int numTriangles = 0; // triangles of the mesh the table was built from
};

} // namespace znGeom
