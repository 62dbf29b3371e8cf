#pragma once

// The meshes the pictures are tested on, made in the test: a closed cube and cubes broken in
// one way each, and a sphere with a void.

#include <cmath>
#include <numbers>
#include <vector>

#include "mesh_builder.h"

namespace stltest {

struct MeshParts {
    Points points;
    Triangles triangles;

    // `other` appended, its indices moved past these points.
    void add(const MeshParts& other) {
        const int offset = static_cast<int>(points.size());
        points.insert(points.end(), other.points.begin(), other.points.end());
        for (const znGeom::MeshTriangle& t : other.triangles)
            triangles.push_back({t.a + offset, t.b + offset, t.c + offset});
    }
    zn::Reference<znGeom::CompactMesh> mesh() const { return makeMesh(points, triangles); }
};

// The box from (0, 0, 0) to `size`, wound counterclockwise seen from outside. Its triangles by
// face, two each: -z, +z, -y (the front), +y, -x, +x (the right).
inline MeshParts cubeParts(float sx = 10, float sy = 10, float sz = 10) {
    MeshParts cube;
    for (int i = 0; i < 8; ++i)
        cube.points.push_back({i & 1 ? sx : 0.0f, i & 2 ? sy : 0.0f, i & 4 ? sz : 0.0f});
    cube.triangles = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                      {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
    return cube;
}

inline constexpr int topFace = 2;   // its first triangle
inline constexpr int frontFace = 4; // its first triangle

// A UV sphere about `centre`, counterclockwise from outside, or the other way when `inwards`.
inline MeshParts sphereParts(float cx, float cy, float cz, float radius, bool inwards,
                             int segments = 32, int bands = 16) {
    MeshParts sphere;
    sphere.points.push_back({cx, cy, cz - radius});
    for (int b = 1; b < bands; ++b) {
        const double polar = std::numbers::pi * b / bands;
        for (int s = 0; s < segments; ++s) {
            const double azimuth = 2 * std::numbers::pi * s / segments;
            sphere.points.push_back(
                {cx + static_cast<float>(radius * std::sin(polar) * std::cos(azimuth)),
                 cy + static_cast<float>(radius * std::sin(polar) * std::sin(azimuth)),
                 cz - static_cast<float>(radius * std::cos(polar))});
        }
    }
    sphere.points.push_back({cx, cy, cz + radius});
    const int top = static_cast<int>(sphere.points.size()) - 1;
    auto ring = [&](int b, int s) { return 1 + (b - 1) * segments + (s % segments); };
    auto add = [&](int a, int b, int c) {
        if (inwards)
            sphere.triangles.push_back({a, c, b});
        else
            sphere.triangles.push_back({a, b, c});
    };
    for (int s = 0; s < segments; ++s) {
        add(0, ring(1, s + 1), ring(1, s));
        add(top, ring(bands - 1, s), ring(bands - 1, s + 1));
        for (int b = 1; b + 1 < bands; ++b) {
            add(ring(b, s), ring(b, s + 1), ring(b + 1, s + 1));
            add(ring(b, s), ring(b + 1, s + 1), ring(b + 1, s));
        }
    }
    return sphere;
}

inline MeshParts closedCube() {
    return cubeParts();
}

// One triangle of the top gone: three open edges.
inline MeshParts cubeMissingTriangle() {
    MeshParts cube = cubeParts();
    cube.triangles.erase(cube.triangles.begin() + topFace);
    return cube;
}

// The front face's two triangles run the other way: its four sides run the same way twice.
inline MeshParts cubeFlippedFace() {
    MeshParts cube = cubeParts();
    for (int t = frontFace; t < frontFace + 2; ++t)
        std::swap(cube.triangles[t].b, cube.triangles[t].c);
    return cube;
}

// A fin standing on the top's front edge: that edge used by three triangles, the fin's other
// two open.
inline MeshParts cubeWithFin() {
    MeshParts cube = cubeParts();
    cube.points.push_back({5, 0, 16});
    cube.triangles.push_back({4, 5, 8});
    return cube;
}

// A ball with a void in it whose surface faces out of the void, into the solid: the wrong way.
inline MeshParts sphereWithTurnedVoid() {
    MeshParts ball = sphereParts(0, 0, 0, 10, false);
    ball.add(sphereParts(2, -2, 2, 5, false));
    return ball;
}

// The README's picture: a missing triangle on the top and the front face flipped.
inline MeshParts brokenCube() {
    MeshParts cube = cubeFlippedFace();
    cube.triangles.erase(cube.triangles.begin() + topFace);
    return cube;
}

// The facets of `parts`, as a file holds them, for the tool to read: with zero normals (the
// binary reader keeps such a facet's corners as given), or with each facet's right-hand normal
// (the reader stores the facet clockwise about it, a well-made part facing inwards).
inline std::vector<Facet> facetsOf(const MeshParts& parts, bool withNormals = false) {
    std::vector<Facet> facets;
    for (const znGeom::MeshTriangle& t : parts.triangles) {
        const auto corner = [&](int v) {
            const znGeom::MeshVertex& p = parts.points[static_cast<std::size_t>(v)];
            return Vec3{p.x, p.y, p.z};
        };
        const Vec3 a = corner(t.a), b = corner(t.b), c = corner(t.c);
        Vec3 normal{0, 0, 0};
        if (withNormals) {
            const float ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
            const float vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
            normal = {uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
            const float length =
                std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
            normal = {normal.x / length, normal.y / length, normal.z / length};
        }
        facets.push_back({normal, a, b, c});
    }
    return facets;
}

} // namespace stltest
