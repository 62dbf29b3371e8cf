#pragma once

// Repair of a triangle mesh that does no harm: cracks closed, degenerate triangles taken out,
// the winding made consistent, holes filled, (optionally) small fragments removed and each
// closed shell turned to face the way its nesting asks. Every step is checked on the shells it
// touched: where the edge census of a group of shells would get worse (more edges used by one
// triangle, by more than two, or run the same way by both their triangles) or the volume of a
// closed group would change sign, that group keeps the triangles it had before the step. A mesh
// with nothing to repair comes back with the same triangles in the same order.

#include <cstdint>
#include <optional>
#include <vector>

#include "MeshAnalysis.h"

namespace stlio {

struct RepairOptions {
    // Vertices this close (in the mesh's units) are one across a crack, and a vertex this close
    // to another triangle's edge lies on it; none: 1e-5 of the diagonal of the mesh's box.
    std::optional<double> crackTolerance;
    // Holes of up to this many edges are filled by the least-weight patch; a longer one by a
    // fan from its centre or by ear clipping of its projection where either fits, else it is
    // reported and left.
    long long maxHoleEdges = 200;
    // Shells of fewer triangles than this are removed; 0 keeps every shell.
    long long removeFragmentsBelow = 0;
};

// The state of a mesh before or after the repair.
struct RepairFigures {
    long long vertices = 0;
    long long triangles = 0;
    long long shells = 0;
    long long openEdges = 0;         // used by one triangle
    long long overusedEdges = 0;     // used by more than two
    long long inconsistentEdges = 0; // used by two that run it the same way
    bool closed = false;
    bool consistent = false;
    bool hasVolume = false; // closed, consistent and finite: `volume` means one
    double volume = 0.0;    // of the solid the shells bound as they nest
};

// What each step did. `shellsUndone` counts the shells a step left as they were because the
// step would have made them worse.
struct CrackCounts {
    long long edgesSplit = 0;       // edges a vertex of the other side lies on (T-junctions)
    long long verticesInserted = 0; // those vertices, put into the edges they lie on
    long long verticesWelded = 0;   // vertices joined to one across a crack
    long long trianglesDropped = 0; // triangles the weld collapsed
    long long shellsUndone = 0;
};
struct DegenerateCounts {
    long long found = 0;     // triangles of no area whose corners are three vertices
    long long flipped = 0;   // taken out by flipping their longest edge
    long long collapsed = 0; // taken out by collapsing their shortest edge
    long long left = 0;      // that neither could take out without harm
    long long shellsUndone = 0;
};
struct WindingCounts {
    long long trianglesFlipped = 0; // turned to agree with the rest of their region
    long long shellsUndone = 0;
};
struct OrientationCounts {
    long long shellsTurned = 0; // closed shells turned to face as their nesting asks
    long long voidsTurned = 0;  // of them, voids (turned to face into the void)
};
struct HoleCounts {
    long long found = 0;          // boundary loops
    long long filled = 0;         // closed by a patch
    long long trianglesAdded = 0; // in the patches
    long long largeFilled = 0;    // of those filled, loops beyond the bound (fan, ear clipping)
    long long tooLarge = 0;       // more edges than the bound, and no fan fits: left open
    long long notFilled = 0;      // no patch could be found (or the loop is not simple)
    long long shellsUndone = 0;
};
struct FragmentCounts {
    long long shellsRemoved = 0;
    long long trianglesRemoved = 0;
};

struct RepairReport {
    RepairFigures before, after;
    CrackCounts cracks;
    DegenerateCounts degenerate;
    WindingCounts winding;
    OrientationCounts orientation;
    HoleCounts holes;
    FragmentCounts fragments;
    double crackTolerance = 0.0; // the one used
    // The repaired mesh has other triangles than the input (beyond turning whole shells).
    bool changed = false;
    // Every step was undone at the end: the whole repair would have left the mesh worse.
    bool reverted = false;
};

// A mesh as plain arrays: 3 floats a vertex, 3 vertex indices a triangle.
struct RepairMesh {
    std::vector<float> vertices;
    std::vector<int> triangles;
};

// Repairs `mesh` in place and tells what was done. A mesh with a vertex that is not finite is
// left as it is. Triangles with two equal corners or an index outside the vertices go first.
// A fan over a long hole adds a vertex at its centre; unused vertices are dropped once a step
// changed the mesh. Time and memory are linear in the mesh (n log n in the crack search's
// sorts), plus the cube of each hole's edges for the holes patched within the bound.
// Where `measures` and `shellOf` are given, they are measureNestedMesh()'s of `mesh` as it comes
// (spared a measure), and they are left as that of the repaired mesh.
RepairReport repairMesh(RepairMesh& mesh, const RepairOptions& options,
                        MeshMeasures* measures = nullptr,
                        std::vector<std::uint32_t>* shellOf = nullptr);

} // namespace stlio
