/*
 * Checks that meshCompact removes, in place, triangles with a repeated or out-of-range index and
 * then the vertices no remaining triangle uses. Survivors keep their order, and vertices at equal
 * positions are not joined.
 */
#include <gtest/gtest.h>

#include <vector>

#include <znGeom/MeshAlgorithms.h>

#include "mesh_builder.h"

using namespace stltest;

TEST(MeshCompact, DropsBadTrianglesAndUnusedVerticesKeepingOrder) {
    // Each u equals its vertex's number, so the surviving values tell which vertices they came
    // from.
    const znGeom::MeshUV uvs[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}};
    auto mesh = makeMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}},
                         {{5, 3, 1},
                          {1, 1, 4},  // repeated index: 4 becomes unused
                          {0, 3, 6},  // out of range: 0 becomes unused
                          {3, -1, 5}, // negative
                          {1, 5, 3},
                          {3, 3, 3}},
                         nullptr, uvs);
    znUtil::Progress progress;
    znGeom::meshCompact(*mesh, progress);
    EXPECT_EQ(pointsOf(*mesh), (Points{{1, 0, 0}, {3, 0, 0}, {5, 0, 0}}));
    // Vertices 1, 3 and 5 become 0, 1 and 2, so {5, 3, 1} turns into {2, 1, 0} and {1, 5, 3} into
    // {0, 2, 1}. Corner order, and with it the winding, is kept.
    EXPECT_EQ(trianglesOf(*mesh), (Triangles{{2, 1, 0}, {0, 2, 1}}));
    const std::vector<float> u(mesh->getUVsRaw(), mesh->getUVsRaw() + 6);
    EXPECT_EQ(u, (std::vector<float>{1, 0, 3, 0, 5, 0}));
}

TEST(MeshCompact, SoupStaysAsItIsAndEmptyMeshIsFine) {
    // A freshly read soup: every vertex used once, nothing to drop, equal positions kept apart.
    const Points soup = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    auto mesh = makeMesh(soup, {{0, 1, 2}, {3, 4, 5}});
    znUtil::Progress progress;
    znGeom::meshCompact(*mesh, progress);
    EXPECT_EQ(pointsOf(*mesh), soup);
    EXPECT_EQ(trianglesOf(*mesh), (Triangles{{0, 1, 2}, {3, 4, 5}}));

    // Three vertices but no triangles: all of them are unused, so nothing remains.
    auto empty = makeMesh(Points(3), {});
    znGeom::meshCompact(*empty, progress);
    EXPECT_EQ(empty->getNumVertices(), 0);
    EXPECT_EQ(empty->getNumTriangles(), 0);
}
