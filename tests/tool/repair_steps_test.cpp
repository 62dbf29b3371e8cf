// The repair's check on meshes made for it: a step that would make a group of shells worse is
// undone there and counted, and what is undone leaves the triangles as they were.

#include <gtest/gtest.h>

#include <vector>

#include "MeshRepair.h"

namespace {

using stlio::RepairMesh;
using stlio::RepairOptions;
using stlio::RepairReport;

TEST(RepairGuard, AWeldThatWouldUseAnEdgeThreeTimesIsUndone) {
    // Two triangles sharing the edge (0,0,0)-(1,0,0), and a third whose edge lies 1e-4 above
    // it: joining its ends onto that edge would give it three triangles.
    RepairMesh mesh{{0, 0, 0, 1, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 1e-4f, 1, 0, 1e-4f, 0.5f, 0, 1},
                    {0, 1, 2, 1, 0, 3, 4, 5, 6}};
    const std::vector<int> before = mesh.triangles;
    RepairOptions options;
    options.crackTolerance = 1e-3;
    const RepairReport report = stlio::repairMesh(mesh, options);
    EXPECT_EQ(report.cracks.verticesWelded, 2);
    EXPECT_EQ(report.cracks.shellsUndone, 2);
    EXPECT_EQ(report.after.overusedEdges, 0);
    EXPECT_EQ(report.after.openEdges, report.before.openEdges);
    EXPECT_EQ(mesh.triangles, before);
    EXPECT_FALSE(report.changed);
}

TEST(RepairGuard, ASheetIsNotClosedOntoItself) {
    // One triangle alone: its only patch is itself turned over, which bounds nothing.
    RepairMesh mesh{{0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}};
    const RepairReport report = stlio::repairMesh(mesh, {});
    EXPECT_EQ(report.holes.found, 1);
    EXPECT_EQ(report.holes.shellsUndone, 1);
    EXPECT_EQ(mesh.triangles, (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(report.after.closed);
}

TEST(RepairGuard, AnEdgeOfThreeTrianglesStaysAndNothingGetsWorse) {
    // A closed tetrahedron with a fin on one of its edges: the fin's hole cannot be traced
    // round the edge of three triangles, and nothing else may change for the worse.
    RepairMesh mesh{{0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1},
                    {0, 2, 1, 0, 1, 3, 1, 2, 3, 0, 3, 2, 0, 1, 4}};
    const RepairReport report = stlio::repairMesh(mesh, {});
    EXPECT_LE(report.after.openEdges, report.before.openEdges);
    EXPECT_LE(report.after.overusedEdges, report.before.overusedEdges);
    EXPECT_LE(report.after.inconsistentEdges, report.before.inconsistentEdges);
    EXPECT_EQ(report.after.triangles, 5);
}

} // namespace
