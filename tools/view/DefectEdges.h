#pragma once

// The edges of a mesh that keep it from being a closed, consistently wound surface, by kind: for
// the pictures and the report page's 3D view, which draw each kind in its own colour.

#include <array>
#include <cstdint>
#include <vector>

#include "MeshAnalysis.h"

namespace znGeom {
class CompactMesh;
}

namespace stlio {

// An edge as its two vertex indices, the lower first.
using MeshEdge = std::array<std::uint32_t, 2>;

struct DefectEdges {
    std::vector<MeshEdge> open;         // used by one triangle
    std::vector<MeshEdge> overused;     // used by more than two
    std::vector<MeshEdge> inconsistent; // used by two that run it the same way

    bool empty() const noexcept { return open.empty() && overused.empty() && inconsistent.empty(); }
};

// The defect edges of `mesh`, each in the order of its vertices, over the triangles the analysis
// keeps (none with two corners on one vertex or an index outside the vertices). `census` is the
// mesh's, from measureMesh(): a mesh it finds sound costs nothing; otherwise the edges are sorted,
// 16 bytes per triangle for the time of the call.
DefectEdges findDefectEdges(const znGeom::CompactMesh& mesh, const EdgeCensus& census);

} // namespace stlio
