/*
 * Expands the sphere's shared positions into a soup: each position is computed once, then copied
 * for every facet corner that refers to it, which keeps touching corners bitwise equal.
 */
#include "sphereSoup.h"

#include <cstddef>

#include <znGeom/CompactMesh.h>

namespace stlbench {

UvSphere fillSphereSoup(znGeom::CompactMesh& mesh, std::int64_t facets, float radius) {
    const UvSphere sphere = uvSphereForFacets(facets);
    const std::vector<SpherePoint> points = spherePositions(sphere, radius);
    mesh.resizeVertexArray(static_cast<int>(3 * sphere.facets()));
    mesh.resizeTriangleArray(static_cast<int>(sphere.facets()));
    float* vertices = mesh.getVerticesRaw();
    int* indices = mesh.getTrianglesRaw();
    int corner = 0;
    forEachFacet(sphere, [&](int a, int b, int c) {
        for (int p : {a, b, c}) {
            const SpherePoint& at = points[static_cast<std::size_t>(p)];
            vertices[3 * corner] = at.x;
            vertices[3 * corner + 1] = at.y;
            vertices[3 * corner + 2] = at.z;
            // Corners are numbered in emission order and never shared, so facet 2 (from zero) gets
            // vertices 6, 7 and 8.
            indices[corner] = corner;
            ++corner;
        }
    });
    return sphere;
}

} // namespace stlbench
