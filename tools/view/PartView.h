#pragma once

// A mesh as the report page's 3D view shows it: reduced to a bound of triangles so that a page
// of many parts stays small, its positions quantised to 16 bits across its box, with its defect
// edges and the triangles of shells that face the wrong way marked, and its thumbnail.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "MeshAnalysis.h"

namespace znGeom {
class CompactMesh;
}

namespace stlio {

// How much of a part the page may hold.
struct ViewBounds {
    std::size_t triangles = 20000; // the most triangles shown
    std::size_t edges = 20000;     // the most defect edges shown, of all kinds together
    int thumbnail = 96;            // the picture's side in pixels; 0: no picture
};

// The kinds of defect edge in PartView::edges: used by one triangle, by more than two, run the
// same way by both.
constexpr std::size_t defectKinds = 3;

struct PartView {
    // The box the positions span: a coordinate is lower + q / 65535 * (upper - lower).
    std::array<float, 3> lower{};
    std::array<float, 3> upper{};
    std::vector<std::uint16_t> positions; // 3 per vertex
    // 3 vertex indices per triangle, corners in the mesh's order; the triangles of shells that
    // face the wrong way for how they nest come last, from `turnedFrom` on.
    std::vector<std::uint32_t> triangles;
    std::size_t turnedFrom = 0;
    long long meshTriangles = 0; // before the reduction: the mesh's triangles the analysis keeps
    // Per kind: 6 quantised coordinates per edge (its two ends), and how many the mesh has.
    std::array<std::vector<std::uint16_t>, defectKinds> edges;
    std::array<long long, defectKinds> meshEdges{};
    std::string thumbnail; // PNG bytes; empty where there is no picture

    std::size_t shownTriangles() const noexcept { return triangles.size() / 3; }
    bool reduced() const noexcept;
};

// The view of `mesh`, whose measures and shell of each triangle measureNestedMesh() gave.
// Triangles with a NaN or infinite corner are left out. Beyond `bounds.triangles`, vertices are
// clustered on the coarsest grid that keeps the bound (nearby vertices become one, triangles
// that collapse go), and beyond what the coarsest grid keeps, every n-th triangle is shown;
// beyond `bounds.edges`, every n-th defect edge. The picture is MeshPicture.h's. Linear in the
// mesh.
PartView viewPart(const znGeom::CompactMesh& mesh, const MeshMeasures& measures,
                  const std::vector<std::uint32_t>& shellOf, const ViewBounds& bounds);

// The same with the odd edges the census found too (measureNestedMesh(mesh, shellOf,
// oddEdges)): they are not counted again.
PartView viewPart(const znGeom::CompactMesh& mesh, const MeshMeasures& measures,
                  const std::vector<std::uint32_t>& shellOf,
                  const std::vector<OddMeshEdge>& oddEdges, const ViewBounds& bounds);

} // namespace stlio
