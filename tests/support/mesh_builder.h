#pragma once

#include <cstring>
#include <ostream>
#include <vector>

#include <znBase/Reference.h>
#include <znGeom/CompactMesh.h>

namespace znGeom {
// Bitwise, so that -0.0 and 0.0 are told apart and a NaN matches itself: merged vertices must
// keep their exact coordinates.
inline bool operator==(const MeshVertex& a, const MeshVertex& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
inline bool operator==(const MeshTriangle& a, const MeshTriangle& b) {
    return a.a == b.a && a.b == b.b && a.c == b.c;
}
inline void PrintTo(const MeshVertex& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
inline void PrintTo(const MeshTriangle& t, std::ostream* os) {
    *os << "(" << t.a << ", " << t.b << ", " << t.c << ")";
}
} // namespace znGeom

// Small meshes written as lists of coordinates and indices, and read back the same way.
namespace geomtest {

using Points = std::vector<znGeom::MeshVertex>;
using Triangles = std::vector<znGeom::MeshTriangle>;

inline zn::Reference<znGeom::CompactMesh> makeMesh(const Points& points, const Triangles& triangles,
                                                   const znGeom::MeshNormal* normals = nullptr,
                                                   const znGeom::MeshUV* uvs = nullptr,
                                                   const znGeom::MeshColour* colours = nullptr) {
    zn::Reference<znGeom::CompactMesh> mesh(new znGeom::CompactMesh(
        static_cast<int>(points.size()), points.data(), normals, uvs, colours));
    mesh->resizeTriangleArray(static_cast<int>(triangles.size()));
    if (!triangles.empty())
        std::memcpy(mesh->getTrianglesRaw(), triangles.data(),
                    triangles.size() * sizeof(znGeom::MeshTriangle));
    return mesh;
}

inline Points pointsOf(const znGeom::CompactMesh& mesh) {
    Points out(static_cast<std::size_t>(mesh.getNumVertices()));
    if (!out.empty())
        std::memcpy(out.data(), mesh.getVerticesRaw(), out.size() * sizeof(znGeom::MeshVertex));
    return out;
}

inline Triangles trianglesOf(const znGeom::CompactMesh& mesh) {
    Triangles out(static_cast<std::size_t>(mesh.getNumTriangles()));
    if (!out.empty())
        std::memcpy(out.data(), mesh.getTrianglesRaw(), out.size() * sizeof(znGeom::MeshTriangle));
    return out;
}

} // namespace geomtest
