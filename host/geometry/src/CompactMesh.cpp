/*
 * Hands vertex data to the base class and keeps the triangle index array in step with its count.
 */
#include <znGeom/CompactMesh.h>

#include <stdexcept>

namespace znGeom {

CompactMesh::CompactMesh(int count, const MeshVertex* vertices, const MeshNormal* normals,
                         const MeshUV* uvs, const MeshColour* colours)
    : PointMesh(count, vertices, normals, uvs, colours) {}

CompactMesh::~CompactMesh() = default;

void CompactMesh::resizeTriangleArray(int count) {
    if (count < 0)
        throw std::length_error("negative triangle count");
    // Widened first, as the product could overflow int; a throwing resize leaves the count
    // unchanged.
    triangles.resize(static_cast<std::size_t>(count) * 3);
    numTriangles = count;
}

} // namespace znGeom
