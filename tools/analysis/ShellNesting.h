#pragma once

// Which way each shell of a mesh should face, from how the shells nest. A closed surface
// bounds solid on its outer side when it lies inside an even number of other surfaces (a part,
// or a part inside a void) and on its inner side when it lies inside an odd number (a void in a
// part): a part's shell faces outwards, a void's faces into the void, away from the solid
// around it, and its signed volume is negative. Turning every shell outwards on its own volume
// fills the voids in.
//
// The shells that take part are those with a volume: closed and consistently wound, in a mesh
// whose vertices are all finite. Only they contain or are contained; the others keep no depth
// and are never turned.
//
// A shell lies inside another when a vertex of it that is not on the other's surface lies
// inside the other by the parity of the other's triangles crossed by a ray from the vertex.
// The tests are exact (ExactPredicates.h), and a ray that would meet an edge or a vertex is
// moved by an infinitely small amount in a fixed direction, so the answer never depends on
// rounding or on where the ray happens to fall. Shells that touch (a shared vertex, an edge or
// a face lying on the other) count as nested only when a vertex off the other surface says
// so: a shell touching another from outside is not inside it, a void touching its part's wall
// from inside is inside it, and a shell all of whose vertices lie on another's surface (a copy
// of it, say) is not inside it. Shells that cross each other bound no solid the nesting can
// tell; each pair of them is decided by its first vertex off the other surface, whichever
// side that lies on.

#include <cstdint>
#include <vector>

#include "MeshAnalysis.h"

namespace znGeom {
class CompactMesh;
}

namespace stlio {

// How one shell lies among the others.
struct ShellNesting {
    // How many of the shells that take part contain it; -1 for a shell that does not take part.
    long long depth = -1;
    // The innermost shell that contains it (for a void, the part it is in), or noShell.
    std::uint32_t outer = noShell;
    // Its signed volume has the wrong sign for its depth (positive at an even depth, negative
    // at an odd one): its triangles are to be turned to face the way its depth asks.
    bool turn = false;

    bool takesPart() const noexcept { return depth >= 0; }
    // A void: the solid lies outside it, between it and its outer shell.
    bool isVoid() const noexcept { return depth >= 0 && depth % 2 == 1; }
};

// What nestShells() finds.
struct MeshNesting {
    std::vector<ShellNesting> shells; // one per MeshMeasures::shells, in their order
    long long shellsTakingPart = 0;
    long long shellsTurned = 0;
    // The volume of the solid the shells that take part bound: each shell's volume counted
    // positive at an even depth and negative at an odd one, whichever way it was wound. The
    // volume of the mesh where MeshMeasures::hasVolume() (every shell takes part), summed in
    // the order of the shells.
    double volume = 0.0;
};

// The nesting of the shells of `mesh`, given its `measures` and `shellOf` from
// measureMesh(mesh, shellOf). Nothing is read when fewer than two shells take part. Otherwise
// one pass over the triangles gives the shells' boxes, a tree of the boxes the pairs where one
// box holds the other, and only those pairs are tested: the tests against one shell together,
// in one pass over its triangles. A pair whose tested corner lies on the other surface tries
// more corners in a further pass, twice as many each time. The time is linear in the triangles,
// plus n log n in the shells taking part and linear in the pairs of held boxes; the memory is
// 4 bytes a triangle of the shells in a pair and about 120 bytes a shell taking part. Throws
// std::bad_alloc when that memory cannot be had.
MeshNesting nestShells(const znGeom::CompactMesh& mesh, const MeshMeasures& measures,
                       const std::vector<std::uint32_t>& shellOf);

// Records `nesting` in the measures it was found for: each shell's depth and turn, the part's
// volume and the shells turned.
void applyNesting(const MeshNesting& nesting, MeshMeasures& measures);

// measureMesh(mesh, shellOf) with the shells' nesting applied: what a report or a writer needs.
MeshMeasures measureNestedMesh(const znGeom::CompactMesh& mesh,
                               std::vector<std::uint32_t>& shellOf);

// The same, and the odd edges as the census found them (measureMesh()): for a caller that marks
// them without counting the edges again.
MeshMeasures measureNestedMesh(const znGeom::CompactMesh& mesh, std::vector<std::uint32_t>& shellOf,
                               std::vector<OddMeshEdge>& oddEdges);

// One entry per triangle, nonzero for those of a shell to turn; empty when no shell turns.
std::vector<unsigned char> turnedTriangles(const MeshNesting& nesting,
                                           const std::vector<std::uint32_t>& shellOf);

} // namespace stlio
