#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include <znGeom/CompactMesh.h>

// The triangle soup of a closed UV sphere, as an STL file holds it: three vertices of its own per
// triangle, corners of adjacent triangles bitwise equal floats. `rings` latitude rings between the
// poles and `slices` meridians give 2 * rings * slices triangles and rings * slices + 2 distinct
// positions, outward-facing (counter-clockwise seen from outside).
namespace benchsupport {

struct SphereShape {
    int rings, slices;
    int triangles() const { return 2 * rings * slices; }
    int positions() const { return rings * slices + 2; }
};

// The shape with at most `triangles` triangles (and at least 12), about twice as many slices as
// rings: 1,000,000 gives 500 rings of 1000 slices, exactly 1,000,000 triangles.
inline SphereShape sphereShapeFor(int triangles) {
    const int rings = std::max(2, int(std::sqrt(triangles / 4.0)));
    return {rings, std::max(3, triangles / (2 * rings))};
}

// Replaces the content of `mesh` with the soup of `shape` on a sphere of `radius` about the origin.
inline void fillSphereSoup(znGeom::CompactMesh& mesh, SphereShape shape, float radius = 50.0f) {
    const int rings = shape.rings, slices = shape.slices;
    // Distinct positions: north pole, the rings from north to south, south pole. Each is rounded
    // to float once, so every corner copied from it is bitwise the same.
    std::vector<znGeom::MeshVertex> at(static_cast<std::size_t>(shape.positions()));
    const double pi = 3.14159265358979323846;
    at.front() = {0.0f, 0.0f, radius};
    at.back() = {0.0f, 0.0f, -radius};
    for (int r = 0; r < rings; ++r) {
        const double theta = pi * (r + 1) / (rings + 1);
        for (int s = 0; s < slices; ++s) {
            const double phi = 2.0 * pi * s / slices;
            at[1 + std::size_t(r) * slices + s] = {float(radius * std::sin(theta) * std::cos(phi)),
                                                   float(radius * std::sin(theta) * std::sin(phi)),
                                                   float(radius * std::cos(theta))};
        }
    }
    auto ringPoint = [&](int r, int s) { return 1 + r * slices + (s % slices); };
    const int north = 0, south = shape.positions() - 1;

    mesh.resizeVertexArray(3 * shape.triangles());
    mesh.resizeTriangleArray(shape.triangles());
    auto* vertices = reinterpret_cast<znGeom::MeshVertex*>(mesh.getVerticesRaw());
    int* indices = mesh.getTrianglesRaw();
    int corner = 0;
    auto emit = [&](int a, int b, int c) {
        for (int p : {a, b, c}) {
            vertices[corner] = at[std::size_t(p)];
            indices[corner] = corner;
            ++corner;
        }
    };
    for (int s = 0; s < slices; ++s) {
        emit(north, ringPoint(0, s), ringPoint(0, s + 1));
        for (int r = 0; r + 1 < rings; ++r) {
            emit(ringPoint(r, s), ringPoint(r + 1, s), ringPoint(r + 1, s + 1));
            emit(ringPoint(r, s), ringPoint(r + 1, s + 1), ringPoint(r, s + 1));
        }
        emit(south, ringPoint(rings - 1, s + 1), ringPoint(rings - 1, s));
    }
}

// The soup of sphereShapeFor(triangles); returns the shape used.
inline SphereShape fillSphereSoup(znGeom::CompactMesh& mesh, int triangles) {
    const SphereShape shape = sphereShapeFor(triangles);
    fillSphereSoup(mesh, shape);
    return shape;
}

} // namespace benchsupport
