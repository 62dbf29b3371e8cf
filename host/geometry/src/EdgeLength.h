#pragma once

// The library's own, hidden: libGeometryAlg exports the host contract and the stand-in's
// extension only.
#pragma GCC visibility push(hidden)
namespace znGeom::detail {

// The median edge length of up to a thousand triangles taken evenly through the mesh: the usual
// distance between neighbouring vertices. Triangles with an index out of range or a non-finite
// corner are passed over; 0 when none is left.
double typicalEdgeLength(const float* xyz, int numVertices, const int* triangles, int numTriangles);

} // namespace znGeom::detail
#pragma GCC visibility pop
