#include <znGeom/CompactMesh.h>

#include "MeshPicture.h"
#include "ShellNesting.h"

namespace stlio {

namespace {

// The odd edges sorted into the kinds the picture marks.
void sortOddEdges(const znGeom::CompactMesh& mesh, MeshDefects& defects) {
    for (const OddMeshEdge& edge : findOddEdges(mesh)) {
        const MeshEdge e{edge.lower, edge.upper};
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
                        const std::vector<std::uint32_t>& shellOf) {
    MeshDefects defects;
    const EdgeCensus& census = measures.census;
    if (census.openEdges > 0 || census.overusedEdges > 0 || census.inconsistentEdges > 0)
        sortOddEdges(mesh, defects);
    if (measures.shellsTurned > 0) {
        defects.turned.resize(shellOf.size());
        for (std::size_t t = 0; t < shellOf.size(); ++t)
            defects.turned[t] = shellOf[t] != noShell && measures.shells[shellOf[t]].turn;
    }
    return defects;
}

MeshDefects findDefects(const znGeom::CompactMesh& mesh, MeshMeasures* measures) {
    std::vector<std::uint32_t> shellOf;
    MeshMeasures found = measureNestedMesh(mesh, shellOf);
    MeshDefects defects = findDefects(mesh, found, shellOf);
    if (measures)
        *measures = std::move(found);
    return defects;
}

} // namespace stlio
