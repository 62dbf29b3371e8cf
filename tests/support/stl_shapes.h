#pragma once

// Meshes and closed solids for the clean-up and model-building suites: a mesh built from raw
// arrays, the triangle soup that the readers produce, and the facets of a tetrahedron and a cube.

#include <cstring>
#include <vector>

#include <znBase/Reference.h>
#include <znGeom/CompactMesh.h>

#include "import_fixtures.h"

namespace stltest {

// A mesh with the given vertices (x, y, z each) and triangles (three indices each).
inline zn::Reference<znGeom::CompactMesh> makeMesh(const std::vector<float>& xyz,
                                                   const std::vector<int>& corners) {
    const int numVertices = static_cast<int>(xyz.size() / 3);
    zn::Reference<znGeom::CompactMesh> mesh =
        new znGeom::CompactMesh(numVertices, nullptr, nullptr, nullptr, nullptr);
    if (!xyz.empty())
        std::memcpy(mesh->getVerticesRaw(), xyz.data(), xyz.size() * sizeof(float));
    mesh->resizeTriangleArray(static_cast<int>(corners.size() / 3));
    if (!corners.empty())
        std::memcpy(mesh->getTrianglesRaw(), corners.data(), corners.size() * sizeof(int));
    return mesh;
}

// What a reader makes of `facets`: three vertices of its own per triangle, in file order.
inline zn::Reference<znGeom::CompactMesh> soupMesh(const std::vector<Facet>& facets) {
    std::vector<float> xyz;
    std::vector<int> corners;
    for (const Facet& f : facets) {
        for (const Vec3& v : {f.v1, f.v2, f.v3}) {
            corners.push_back(static_cast<int>(xyz.size() / 3));
            xyz.insert(xyz.end(), {v.x, v.y, v.z});
        }
    }
    return makeMesh(xyz, corners);
}

// The closed tetrahedron (0,0,0), (1,0,0), (0,1,0), (0,0,1): 4 corners, 4 outward facets.
inline std::vector<Facet> tetrahedronFacets() {
    const Vec3 p0{0, 0, 0}, p1{1, 0, 0}, p2{0, 1, 0}, p3{0, 0, 1};
    const float n = 0.57735026f;
    return {{{0, 0, -1}, p0, p2, p1},
            {{0, -1, 0}, p0, p1, p3},
            {{-1, 0, 0}, p0, p3, p2},
            {{n, n, n}, p1, p2, p3}};
}

// The closed unit cube: 8 corners, 12 outward facets, two per side.
inline std::vector<Facet> cubeFacets() {
    auto corner = [](int i) {
        return Vec3{static_cast<float>(i & 1), static_cast<float>((i >> 1) & 1),
                    static_cast<float>((i >> 2) & 1)};
    };
    // Each side counterclockwise seen from outside, with its outward normal.
    struct Side {
        int a, b, c, d;
        Vec3 normal;
    };
    const Side sides[] = {{0, 2, 3, 1, {0, 0, -1}}, {4, 5, 7, 6, {0, 0, 1}},
                          {0, 1, 5, 4, {0, -1, 0}}, {2, 6, 7, 3, {0, 1, 0}},
                          {0, 4, 6, 2, {-1, 0, 0}}, {1, 3, 7, 5, {1, 0, 0}}};
    std::vector<Facet> facets;
    for (const Side& s : sides) {
        facets.push_back({s.normal, corner(s.a), corner(s.b), corner(s.c)});
        facets.push_back({s.normal, corner(s.a), corner(s.c), corner(s.d)});
    }
    return facets;
}

} // namespace stltest
