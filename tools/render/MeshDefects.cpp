/*
 * Turns a mesh's measures into the edge lists and triangle flags that renderMesh() marks. The
 * three findDefects() overloads chain: one measures the mesh, the next gathers its odd edges, and
 * the last sorts those and flags the triangles of wrongly facing shells.
 */
#include <znGeom/CompactMesh.h>

#include "MeshPicture.h"
#include "ShellNesting.h"

namespace stlio {

namespace {

// The odd edges sorted into the kinds the picture marks.
void sortOddEdges(const std::vector<OddMeshEdge>& oddEdges, MeshDefects& defects) {
    for (const OddMeshEdge& edge : oddEdges) {
        const MeshEdge e{edge.lower, edge.upper};
        // Of edges used twice, forward 1 means once each way and is left out; 0 or 2 is a same-way
        // edge.
        if (edge.uses == 1)
            defects.openEdges.push_back(e);
        else if (edge.uses > 2)
            defects.overusedEdges.push_back(e);
        else if (edge.forward != 1)
            defects.inconsistentEdges.push_back(e);
    }
}

} // namespace

MeshDefects findDefects(const znGeom::CompactMesh& mesh, const MeshMeasures& measures,
                        const std::vector<std::uint32_t>& shellOf, bool storedInwards) {
    const EdgeCensus& census = measures.census;
    const bool odd =
        census.openEdges > 0 || census.overusedEdges > 0 || census.inconsistentEdges > 0;
    // The search for odd edges runs only when the census counted some.
    return findDefects(measures, shellOf, odd ? findOddEdges(mesh) : std::vector<OddMeshEdge>(),
                       storedInwards);
}

MeshDefects findDefects(const MeshMeasures& measures, const std::vector<std::uint32_t>& shellOf,
                        const std::vector<OddMeshEdge>& oddEdges, bool storedInwards) {
    MeshDefects defects;
    defects.storedInwards = storedInwards;
    sortOddEdges(oddEdges, defects);
    // A shell that takes part in the nesting faces the wrong way where the analysis would turn
    // it, or, stored inwards, where it would not.
    std::vector<unsigned char> wrong(measures.shells.size());
    bool any = false;
    for (std::size_t s = 0; s < wrong.size(); ++s) {
        const ShellMeasures& shell = measures.shells[s];
        // With storedInwards true, a nested shell the analysis would turn is right and one it
        // would leave is wrong.
        wrong[s] = shell.depth >= 0 && shell.turn != storedInwards;
        any = any || wrong[s];
    }
    // Otherwise `turned` stays empty, which renderMesh() tells by its size.
    if (any) {
        defects.turned.resize(shellOf.size());
        // noShell is tested first, as it is no index into `wrong`.
        for (std::size_t t = 0; t < shellOf.size(); ++t)
            defects.turned[t] = shellOf[t] != noShell && wrong[shellOf[t]];
    }
    return defects;
}

MeshDefects findDefects(const znGeom::CompactMesh& mesh, MeshMeasures* measures,
                        bool storedInwards) {
    std::vector<std::uint32_t> shellOf;
    MeshMeasures found = measureNestedMesh(mesh, shellOf);
    MeshDefects defects = findDefects(mesh, found, shellOf, storedInwards);
    // Moved out only now, since the call above reads `found`.
    if (measures)
        *measures = std::move(found);
    return defects;
}

} // namespace stlio
