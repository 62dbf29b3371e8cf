#pragma once

// The tool's mesh analysis: what a triangle mesh measures and how its triangles hang together.
// It reads a mesh and nothing else (no file, no importer, no host state), never changes it, and
// gives the same figures, bit for bit, for the same mesh on any machine with IEEE doubles.

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

namespace znGeom {
class CompactMesh;
}

namespace stlio {

// How the triangles of one shell (or of the whole mesh) share their edges. An edge is an
// unordered pair of vertex indices; a triangle uses its three.
struct EdgeCensus {
    long long edges = 0;             // distinct edges
    long long openEdges = 0;         // used by one triangle
    long long manifoldEdges = 0;     // used by two
    long long overusedEdges = 0;     // used by more than two
    long long inconsistentEdges = 0; // used by two that run it the same way

    // Every edge shared by exactly two triangles (and there is an edge).
    bool closed() const noexcept { return edges > 0 && openEdges == 0 && overusedEdges == 0; }
    // Every edge that two triangles share is run once each way: the winding agrees.
    bool consistent() const noexcept { return inconsistentEdges == 0; }
};

// One shell: the triangles reached from one another through shared edges.
struct ShellMeasures {
    long long triangles = 0;
    EdgeCensus census;
    double signedVolume = 0.0; // as for the whole mesh, over this shell's triangles
    // How it nests among the closed, consistently wound shells, once applyNesting() has run:
    // how many of them contain it (-1: it takes no part), and whether it is wound the wrong way
    // for that depth (a part outwards, a void inwards).
    long long depth = -1;
    bool turn = false;

    bool isVoid() const noexcept { return depth >= 0 && depth % 2 == 1; }
};

// What measureMesh() finds.
struct MeshMeasures {
    long long vertices = 0;
    long long triangles = 0;
    // Triangles with two corners on one vertex or an index outside the vertices. They are
    // counted here and left out of everything else: box, area, volume, edges and shells.
    long long degenerateTriangles = 0;
    // Vertices with a NaN or infinite coordinate, used or not. While there are any, the box,
    // area and volume below are not measures of anything and a report claims none.
    long long nonFiniteVertices = 0;

    // The box of the vertices that kept triangles use; both corners (0, 0, 0) when no
    // triangle is kept.
    std::array<double, 3> lower{};
    std::array<double, 3> upper{};

    // In double precision, summed over the kept triangles in index order.
    double area = 0.0;
    // The sum of the signed tetrahedra from the origin to each kept triangle (the sum of the
    // shells' volumes): positive when the triangles run counterclockwise seen from outside.
    // A volume only where hasVolume().
    double signedVolume = 0.0;

    EdgeCensus census; // of the whole mesh: the shells' censuses added up
    // In the order of their first triangle; the kept triangles in all of them add up to
    // triangles - degenerateTriangles.
    std::vector<ShellMeasures> shells;

    // Once applyNesting() has run: the volume of the solid the shells bound, each counted by its
    // depth whichever way it was wound, and the shells (and of them the voids) wound the wrong
    // way for their depth.
    bool nested = false;
    double partVolume = 0.0;
    long long shellsTurned = 0;
    long long voidsTurned = 0;

    bool closed() const noexcept { return census.closed(); }
    bool finite() const noexcept { return nonFiniteVertices == 0; }
    // A volume is claimed only where it means one: closed, consistently wound, finite.
    bool hasVolume() const noexcept { return closed() && census.consistent() && finite(); }
};

// Measures `mesh`: its box, area and volume, the edge census and the shells. Time and memory
// are linear in the size of the mesh, whatever the order of its triangles (the edges are
// grouped by a counting sort): about 4 bytes per triangle and 1 per vertex, plus 12 bytes per
// triangle and 4 per vertex while the edges are counted (8 per vertex past 1.4 billion
// triangles). Throws std::bad_alloc when that memory cannot be had.
MeshMeasures measureMesh(const znGeom::CompactMesh& mesh);

// The shell of a triangle left out of the shells (degenerate).
constexpr std::uint32_t noShell = std::numeric_limits<std::uint32_t>::max();

// As measureMesh(mesh), and the shell of each triangle into `shellOf` (resized to the triangle
// count): its index in MeshMeasures::shells, or noShell. Costs no more than measureMesh, whose
// own array of 4 bytes a triangle it is; only the mesh with one shell gets a pass to fill it.
MeshMeasures measureMesh(const znGeom::CompactMesh& mesh, std::vector<std::uint32_t>& shellOf);

// An edge that is not shared once each way by two triangles: used by one, by more than two, or
// by two that run it the same way. Few in a sound mesh, so the census lists these alone.
struct OddMeshEdge {
    std::uint32_t lower = 0; // its vertices
    std::uint32_t upper = 0;
    std::uint32_t uses = 0;    // triangles that use it
    std::uint32_t forward = 0; // of them, those that run it lower to upper
};

// The odd edges of the kept triangles of `mesh` (degenerate ones left out, as measureMesh()
// leaves them), by lower vertex and then in the order found: the edge census of measureMesh()
// run again, in the same time and memory. Throws std::bad_alloc when that memory cannot be had.
std::vector<OddMeshEdge> findOddEdges(const znGeom::CompactMesh& mesh);

// As measureMesh(mesh, shellOf), and the odd edges into `oddEdges` as findOddEdges() lists
// them, taken from the census as it counts: for a caller that marks them, at no more cost.
MeshMeasures measureMesh(const znGeom::CompactMesh& mesh, std::vector<std::uint32_t>& shellOf,
                         std::vector<OddMeshEdge>& oddEdges);

} // namespace stlio
