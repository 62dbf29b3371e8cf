#pragma once

// The UV sphere (uvSphere.h) as an STL file holds it, straight into a mesh: three vertices of
// its own per triangle, in the file's order, corners of adjacent triangles bitwise equal floats.

#include <cstdint>

#include "uvSphere.h"

namespace znGeom {
class CompactMesh;
}

namespace stlbench {

// Replaces the content of `mesh` with the soup of uvSphereForFacets(facets) on a sphere of
// `radius` about the origin; returns the sphere made.
UvSphere fillSphereSoup(znGeom::CompactMesh& mesh, std::int64_t facets, float radius = 50.0f);

} // namespace stlbench
