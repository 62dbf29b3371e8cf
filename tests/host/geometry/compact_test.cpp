#include <gtest/gtest.h>

#include <ostream>
#include <string>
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

// What compaction keeps of small meshes: the vertices some good triangle uses, in order.
struct CompactCase {
    const char* name;
    Points points;
    Triangles triangles;
    Points keptPoints;
    Triangles keptTriangles;
};

void PrintTo(const CompactCase& c, std::ostream* out) {
    *out << c.name;
}

class MeshCompactCase : public testing::TestWithParam<CompactCase> {};

TEST_P(MeshCompactCase, KeepsWhatGoodTrianglesUse) {
    const CompactCase& c = GetParam();
    auto mesh = makeMesh(c.points, c.triangles);
    znUtil::Progress progress;
    znGeom::meshCompact(*mesh, progress);
    EXPECT_EQ(pointsOf(*mesh), c.keptPoints);
    EXPECT_EQ(trianglesOf(*mesh), c.keptTriangles);
}

const Points soup = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}};

INSTANTIATE_TEST_SUITE_P(
    MeshCompact, MeshCompactCase,
    testing::Values(
        // A freshly read soup: every vertex used once, nothing to drop, equal positions kept
        // apart.
        CompactCase{"SoupStaysAsItIs", soup, {{0, 1, 2}, {3, 4, 5}}, soup, {{0, 1, 2}, {3, 4, 5}}},
        CompactCase{"EmptyMesh", Points(3), {}, {}, {}},
        // The last vertices are used by a bad triangle only: they go with it.
        CompactCase{"TrailingVerticesOfABadTriangleGo",
                    {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {3, 3, 3}, {4, 4, 4}},
                    {{0, 1, 2}, {3, 4, 3}},
                    {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                    {{0, 1, 2}}}),
    [](const testing::TestParamInfo<CompactCase>& info) { return std::string(info.param.name); });
