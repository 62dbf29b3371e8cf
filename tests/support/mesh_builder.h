#pragma once

// Small meshes written as lists of points and triangles and read back the same way, and the
// triangle soup a reader makes of a list of facets.

#include <cstring>
#include <ostream>
#include <vector>

#include <znBase/Reference.h>
#include <znGeom/CompactMesh.h>

#include "stl_bytes.h"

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

namespace stltest {

using Points = std::vector<znGeom::MeshVertex>;
using Triangles = std::vector<znGeom::MeshTriangle>;

// A mesh with the given points, triangles and, where given, per-vertex attributes.
inline zn::Reference<znGeom::CompactMesh> makeMesh(const Points& points, const Triangles& triangles,
                                                   const znGeom::MeshNormal* normals = nullptr,
                                                   const znGeom::MeshUV* uvs = nullptr,
                                                   const znGeom::MeshColour* colours = nullptr) {
    zn::Reference<znGeom::CompactMesh> mesh(
        new znGeom::CompactMesh(static_cast<int>(points.size()),
                                points.empty() ? nullptr : points.data(), normals, uvs, colours));
    mesh->resizeTriangleArray(static_cast<int>(triangles.size()));
    if (!triangles.empty())
        std::memcpy(mesh->getTrianglesRaw(), triangles.data(),
                    triangles.size() * sizeof(znGeom::MeshTriangle));
    return mesh;
}

// What a reader makes of `facets`: three vertices of its own per triangle, in file order.
inline zn::Reference<znGeom::CompactMesh> soupMesh(const std::vector<Facet>& facets) {
    Points points;
    Triangles triangles;
    for (const Facet& f : facets) {
        const int first = static_cast<int>(points.size());
        for (const Vec3& v : {f.v1, f.v2, f.v3})
            points.push_back({v.x, v.y, v.z});
        triangles.push_back({first, first + 1, first + 2});
    }
    return makeMesh(points, triangles);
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

} // namespace stltest
