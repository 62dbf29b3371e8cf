#include <gtest/gtest.h>

#include <cstdint>

#include <znGeom/MeshAdjTris.h>
#include <znGeom/MeshAlgorithms.h>
#include <znGeom/MeshStats.h>

#include "mesh_builder.h"

using namespace stltest;

namespace {

void removeDuplicates(znGeom::CompactMesh& mesh) {
    znGeom::MeshAdjTris table;
    znGeom::meshAdjTris(mesh, table);
    znGeom::meshRemoveDuplicateTris(mesh, table);
}

} // namespace

TEST(MeshRemoveDuplicateTris, SameThreeVerticesInAnyOrderKeepTheFirst) {
    const Points points(6);
    auto mesh = makeMesh(points, {{3, 4, 5},
                                  {1, 2, 0}, // the first of 0, 1, 2: kept
                                  {0, 1, 2}, // rotations
                                  {2, 0, 1},
                                  {0, 2, 1}, // reflections
                                  {2, 1, 0},
                                  {1, 0, 2},
                                  {0, 1, 3}, // shares two vertices only
                                  {5, 3, 4},
                                  {0, 1, 3}});
    removeDuplicates(*mesh);
    EXPECT_EQ(trianglesOf(*mesh), (Triangles{{3, 4, 5}, {1, 2, 0}, {0, 1, 3}}));
    EXPECT_EQ(pointsOf(*mesh), points);
}

TEST(MeshRemoveDuplicateTris, DegenerateAndOutOfRangeTriangles) {
    // Repeated corners compare as multisets; triangles outside the table are left alone.
    auto mesh = makeMesh(
        Points(3),
        {{0, 0, 1}, {0, 1, 0}, {0, 1, 1}, {2, 2, 2}, {2, 2, 2}, {0, 1, 7}, {0, 1, 7}, {-1, 0, 1}});
    removeDuplicates(*mesh);
    EXPECT_EQ(trianglesOf(*mesh),
              (Triangles{{0, 0, 1}, {0, 1, 1}, {2, 2, 2}, {0, 1, 7}, {0, 1, 7}, {-1, 0, 1}}));
}

TEST(MeshRemoveDuplicateTris, BusyVertexCostsLogarithmicProbesPerTriangle) {
    // A fan of 20000 triangles around vertex 0, each present in two windings, and every tenth a
    // third time. Sorting vertex 0's row costs a few dozen comparisons per triangle; a pairwise
    // search within it would cost thousands, counted here rather than timed.
    const int fan = 20000;
    Triangles triangles;
    Triangles expected;
    for (int i = 1; i <= fan; ++i) {
        triangles.push_back({0, i, i + 1});
        expected.push_back({0, i, i + 1});
    }
    for (int i = fan; i >= 1; --i) {
        triangles.push_back({i + 1, i, 0});
        if (i % 10 == 0)
            triangles.push_back({i, i + 1, 0});
    }
    auto mesh = makeMesh(Points(fan + 2), triangles);
    znGeom::resetMeshAlgorithmStats();
    removeDuplicates(*mesh);
    EXPECT_EQ(trianglesOf(*mesh), expected);
    const znGeom::MeshAlgorithmStats& stats = znGeom::meshAlgorithmStats();
    EXPECT_EQ(stats.duplicatesRemoved, std::int64_t(triangles.size() - expected.size()));
    EXPECT_LE(stats.duplicateProbes, 100 * std::int64_t(triangles.size()));
}

TEST(MeshRemoveDuplicateTris, TableOfAnotherMeshIsNotTrusted) {
    auto other = makeMesh(Points(40), {{30, 31, 39}, {39, 31, 30}, {1, 2, 3}});
    znGeom::MeshAdjTris table;
    znGeom::meshAdjTris(*other, table);

    auto mesh = makeMesh(Points(4), {{0, 1, 2}, {2, 1, 0}, {1, 2, 3}});
    znGeom::meshRemoveDuplicateTris(*mesh, table);
    EXPECT_EQ(trianglesOf(*mesh), (Triangles{{0, 1, 2}, {1, 2, 3}}));

    // Right sizes, but entries outside the triangles, then rows that run backwards.
    table.offsets = {0, 3, 3, 3, 3};
    table.triangles = {7, -3, 0};
    table.numTriangles = mesh->getNumTriangles();
    znGeom::meshRemoveDuplicateTris(*mesh, table);
    EXPECT_EQ(trianglesOf(*mesh), (Triangles{{0, 1, 2}, {1, 2, 3}}));
    table.offsets = {0, 3, 1, 2, 3};
    znGeom::meshRemoveDuplicateTris(*mesh, table);
    EXPECT_EQ(trianglesOf(*mesh), (Triangles{{0, 1, 2}, {1, 2, 3}}));
}
