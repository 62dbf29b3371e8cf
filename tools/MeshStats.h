#pragma once

#include <array>

namespace znGeom {
class CompactMesh;
}

namespace stlio {

// Measures of a triangle mesh: size, area, volume and how its edges are shared.
struct MeshStats {
    long long vertices = 0;
    long long triangles = 0;
    // Triangles with two corners on one vertex or an index out of range; left out of the edges.
    long long degenerateTriangles = 0;

    // Over the vertices that triangles use; both zero when no triangle uses any.
    std::array<double, 3> lower{};
    std::array<double, 3> upper{};

    double area = 0.0;
    // Sum of the signed tetrahedra to the origin: positive when the triangles run
    // counterclockwise seen from outside. Meaningful only for a closed mesh.
    double signedVolume = 0.0;

    // Distinct undirected edges, split by the number of triangles that use each.
    long long edges = 0;
    long long openEdges = 0;     // used by one triangle
    long long manifoldEdges = 0; // used by two
    long long overusedEdges = 0; // used by more than two

    // Every edge shared by exactly two triangles.
    bool closed() const noexcept { return edges > 0 && openEdges == 0 && overusedEdges == 0; }
};

// Measures `mesh` in O(T log T) time for T triangles, with one array of 3T edge keys.
MeshStats measureMesh(const znGeom::CompactMesh& mesh);

} // namespace stlio
