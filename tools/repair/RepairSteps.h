#pragma once

// The steps of the repair, each proposing the mesh it would make, and the check that keeps a
// step only on the shells it does not make worse.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "EdgeTable.h"
#include "MeshAnalysis.h"
#include "MeshRepair.h"

namespace stlio::repair {

// Vertex `v` of the mesh in double precision, as the steps' geometry works on it.
inline std::array<double, 3> pointOf(const RepairMesh& mesh, int v) {
    const float* p = mesh.vertices.data() + 3 * static_cast<std::size_t>(v);
    return {p[0], p[1], p[2]};
}

// What a step would make of the triangles: the new triangle array and, for each new triangle,
// the triangle of the step's input it comes from (a patch's triangles: one the patch borders),
// whose shell it is checked with. The mesh's vertices stay as they are; a step may add some
// after them.
struct Proposal {
    std::vector<int> triangles;
    std::vector<std::uint32_t> origin;
    std::vector<float> addedVertices; // after the mesh's own, 3 floats each
    // Nonzero: the mesh's first this many triangles stay as they are, and `triangles` and
    // `origin` hold only those that follow them.
    std::size_t keptTriangles = 0;

    void add(int a, int b, int c, std::uint32_t from) {
        triangles.insert(triangles.end(), {a, b, c});
        origin.push_back(from);
    }
};

// The mesh under repair and its measures, kept up to date as steps are taken.
class Guard {
public:
    // `measures` and `shellOf`, where given, are those of `mesh` as it is (measureRepairMesh()),
    // taken over.
    Guard(RepairMesh& mesh, MeshMeasures* measures, std::vector<std::uint32_t>* shellOf);

    const RepairMesh& mesh() const noexcept { return work; }
    const MeshMeasures& measures() const noexcept { return current; }
    const std::vector<std::uint32_t>& shellOf() const noexcept { return shells; }
    // The edges of the mesh as it is now, built when first asked for after a change.
    const EdgeTable& edges();
    // Whether a step was taken anywhere.
    bool changed() const noexcept { return taken; }
    // The measures and shells, given up once the steps are done.
    MeshMeasures takeMeasures() noexcept { return std::move(current); }
    std::vector<std::uint32_t> takeShellOf() noexcept { return std::move(shells); }

    // Takes `proposal` on every group of shells it does not make worse (see MeshRepair.h) and
    // keeps the triangles of the others; returns how many shells of the input were kept so.
    long long apply(Proposal&& proposal);

private:
    RepairMesh& work;
    std::vector<std::uint32_t> shells; // before `current`, which is measured into it
    MeshMeasures current;
    std::optional<EdgeTable> table;
    bool taken = false;
};

// The measures of `mesh` with the shells' nesting, and the shell of each triangle.
MeshMeasures measureRepairMesh(const RepairMesh& mesh, std::vector<std::uint32_t>& shellOf);
MeshMeasures measureRepairMesh(const std::vector<float>& vertices,
                               const std::vector<int>& triangles,
                               std::vector<std::uint32_t>& shellOf);

// Each step's proposal; none where it finds nothing to do.
std::optional<Proposal> splitTJunctions(const RepairMesh& mesh, const EdgeTable& edges,
                                        double tolerance, CrackCounts& counts);
std::optional<Proposal> weldCracks(const RepairMesh& mesh, const EdgeTable& edges, double tolerance,
                                   CrackCounts& counts);
// Looks at the triangles from `from` on (those a step added after the others).
std::optional<Proposal> removeDegenerate(const RepairMesh& mesh, Guard& guard,
                                         DegenerateCounts& counts, std::size_t from = 0);
std::optional<Proposal> unifyWinding(const RepairMesh& mesh, const EdgeTable& edges,
                                     WindingCounts& counts);
std::optional<Proposal> fillHoles(const RepairMesh& mesh, const EdgeTable& edges,
                                  long long maxEdges, HoleCounts& counts);
std::optional<Proposal> removeFragments(const RepairMesh& mesh, const MeshMeasures& measures,
                                        const std::vector<std::uint32_t>& shellOf, long long below,
                                        FragmentCounts& counts);

} // namespace stlio::repair
