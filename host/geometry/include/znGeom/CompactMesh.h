#pragma once

#include <znGeom/MeshArray.h>
#include <znGeom/PointMesh.h>

// Threads: a mesh is counted by plain increments and its arrays are unguarded, so one mesh
// belongs to one thread at a time; distinct meshes are independent.

namespace znGeom {

// The host's counted triangle mesh: the vertices of PointMesh and three vertex indices per
// triangle. New triangle storage is zero-filled.
class CompactMesh : public PointMesh {
public:
    CompactMesh(int numVertices, const MeshVertex* vertices, const MeshNormal* normals,
                const MeshUV* uvs, const MeshColour* colours);
    ~CompactMesh() override;

    // Room for `numTriangles` triangles, keeping the first ones and zero-filling new ones
    // (a negative count throws std::length_error). Invalidates the raw triangle pointer.
    void resizeTriangleArray(int numTriangles);

    int getNumTriangles() const noexcept { return numTriangles; }
    // Three vertex indices per triangle; valid while the triangle array is not resized.
    int* getTrianglesRaw() noexcept { return triangles.data(); }
    const int* getTrianglesRaw() const noexcept { return triangles.data(); }

private:
    int numTriangles = 0;
    MeshArray<int> triangles;
};

} // namespace znGeom
