#pragma once

#include <array>
#include <vector>

namespace znGeom {
class CompactMesh;
}

namespace stlio {

// How the triangles of one part (or of the whole mesh) share their edges.
struct EdgeCensus {
    long long edges = 0;             // distinct undirected edges
    long long openEdges = 0;         // used by one triangle
    long long manifoldEdges = 0;     // used by two
    long long overusedEdges = 0;     // used by more than two
    long long inconsistentEdges = 0; // used by two that run it the same way

    // Every edge shared by exactly two triangles.
    bool closed() const noexcept { return edges > 0 && openEdges == 0 && overusedEdges == 0; }
    // Every edge that two triangles share is run once each way: the winding agrees.
    bool consistent() const noexcept { return inconsistentEdges == 0; }
};

// One shell: triangles connected through shared edges.
struct ShellStats {
    long long triangles = 0;
    EdgeCensus census;
    double signedVolume = 0.0; // as for the whole mesh, over this shell's triangles
};

// Measures of a triangle mesh: size, area, volume, how its edges are shared, its shells.
struct MeshStats {
    long long vertices = 0;
    long long triangles = 0;
    // Triangles with two corners on one vertex or an index out of range; left out of the edges.
    long long degenerateTriangles = 0;
    // Vertices with a NaN or infinite coordinate: while there are any, no box, area or volume
    // is claimed.
    long long nonFiniteVertices = 0;

    // Over the vertices that triangles use; both zero when no triangle uses any.
    std::array<double, 3> lower{};
    std::array<double, 3> upper{};

    double area = 0.0;
    // Sum of the signed tetrahedra to the origin: positive when the triangles run
    // counterclockwise seen from outside. Meaningful only for a closed, consistent mesh.
    double signedVolume = 0.0;

    EdgeCensus census;
    std::vector<ShellStats> shells; // in the order of their first triangle

    bool closed() const noexcept { return census.closed(); }
    bool finite() const noexcept { return nonFiniteVertices == 0; }
    // A volume is claimed only where it means one: closed, consistently wound, finite.
    bool hasVolume() const noexcept { return closed() && census.consistent() && finite(); }
};

// Measures `mesh` in time linear in its size: one pass over the triangles for the measures and
// each vertex's last use, then one for the edges, which keeps only the edges still open and
// joins the triangles of each edge into shells by union-find. Where too many edges are open at
// once (triangles far from their neighbours in the list), the edges are counted again by a
// counting sort of all their uses, whose time does not depend on the triangles' order. Extra
// memory is about 4 bytes per triangle and 8 per vertex, in huge pages where the system grants
// them, plus up to 1.3 MB of open edges (28 bytes per triangle for the counting sort).
MeshStats measureMesh(const znGeom::CompactMesh& mesh);

} // namespace stlio
