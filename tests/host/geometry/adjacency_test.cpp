/*
 * Checks the table that meshAdjTris builds from a mesh, which gives for each vertex the triangles
 * that use it. The rows lie end to end in one array, and the offsets mark where each begins. Fixed
 * meshes pin down the rows and the refilling of a used table, then random meshes are compared with
 * a direct search over the triangles.
 */
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include <znGeom/MeshAdjTris.h>
#include <znGeom/MeshAlgorithms.h>

#include "mesh_builder.h"
#include "table_ints.h"

using namespace stltest;

namespace {

std::vector<int> row(const znGeom::MeshAdjTris& table, int v) {
    // The braces take the two ends as a range, so an unused vertex gives an empty vector.
    return {table.begin(v), table.end(v)};
}

} // namespace

TEST(MeshAdjTris, ListsEachTriangleOnceUnderEachOfItsVertices) {
    // Triangles 2 and 6 use a vertex twice; 3 and 4 reach outside the mesh; vertex 4 is unused.
    auto mesh = makeMesh(
        Points(6), {{0, 1, 2}, {2, 1, 3}, {1, 1, 5}, {0, 6, 1}, {-1, 2, 3}, {3, 0, 5}, {5, 2, 5}});
    znGeom::MeshAdjTris table;
    znGeom::meshAdjTris(*mesh, table);
    ASSERT_EQ(table.getNumVertices(), 6);
    // Skipped triangles still count here, so the numbers in the rows remain indices into the
    // mesh's own triangle list.
    EXPECT_EQ(table.getNumTriangles(), 7);
    EXPECT_EQ(row(table, 0), (std::vector<int>{0, 5}));
    EXPECT_EQ(row(table, 1), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(row(table, 2), (std::vector<int>{0, 1, 6}));
    EXPECT_EQ(row(table, 3), (std::vector<int>{1, 5}));
    EXPECT_EQ(row(table, 4), std::vector<int>{});
    EXPECT_EQ(row(table, 5), (std::vector<int>{2, 5, 6}));
    EXPECT_EQ(table.degree(1), 3);
    EXPECT_EQ(table.offsets[0], 0);
    // The offset after the last vertex closes its row: 2 + 3 + 3 + 2 + 0 + 3 = 13 entries.
    EXPECT_EQ(table.offsets[6], int(table.triangles.size()));
}

TEST(MeshAdjTris, RefillingReplacesTheOldTable) {
    znGeom::MeshAdjTris table;
    auto big = makeMesh(Points(5), {{0, 1, 2}, {2, 3, 4}, {4, 1, 0}});
    znGeom::meshAdjTris(*big, table);
    auto small = makeMesh(Points(3), {{2, 1, 0}});
    znGeom::meshAdjTris(*small, table);
    ASSERT_EQ(table.getNumVertices(), 3);
    EXPECT_EQ(table.getNumTriangles(), 1);
    EXPECT_EQ(intsOf(table.triangles), (std::vector<int>{0, 0, 0}));

    auto empty = makeMesh({}, {});
    znGeom::meshAdjTris(*empty, table);
    EXPECT_EQ(table.getNumVertices(), 0);
    EXPECT_EQ(table.getNumTriangles(), 0);
    EXPECT_TRUE(table.triangles.empty());
}

TEST(MeshAdjTris, AgreesWithAPlainSearchWithAndWithoutUnusualTriangles) {
    // Meshes whose triangles are all in range with three distinct corners take a path of their
    // own; one triangle out of range or with a repeated corner sends the whole mesh the other way.
    std::mt19937 random(3);
    for (int round = 0; round < 200; ++round) {
        const int numVertices = 1 + int(random() % 12);
        Triangles triangles;
        for (int t = int(random() % 40); t > 0; --t) {
            std::array<int, 3> c{};
            do
                for (int& corner : c)
                    corner = int(random() % numVertices);
            while (round % 2 && (c[0] == c[1] || c[1] == c[2] || c[0] == c[2]) && numVertices > 2);
            // Odd rounds redraw until the corners differ, but only with more than two vertices,
            // since fewer could never give three distinct corners and the loop would not end.
            triangles.push_back({c[0], c[1], c[2]});
        }
        // Every fourth round adds a corner one past the last vertex, so a mesh otherwise free of
        // repeats (given three or more vertices) has one bad triangle.
        if (round % 4 == 3)
            triangles.push_back({0, numVertices, 0});
        SCOPED_TRACE(round);
        auto mesh = makeMesh(Points(numVertices), triangles);
        znGeom::MeshAdjTris table;
        znGeom::meshAdjTris(*mesh, table);
        ASSERT_EQ(table.getNumVertices(), numVertices);
        EXPECT_EQ(table.getNumTriangles(), int(triangles.size()));
        for (int v = 0; v < numVertices; ++v) {
            std::vector<int> expected;
            for (int t = 0; t < int(triangles.size()); ++t) {
                const znGeom::MeshTriangle& c = triangles[t];
                // Checking the upper bound is enough, as no corner generated here is negative.
                const bool inRange = c.a < numVertices && c.b < numVertices && c.c < numVertices;
                // One test over all three corners lists a triangle once even if it repeats v, and
                // rising t fixes the expected order.
                if (inRange && (c.a == v || c.b == v || c.c == v))
                    expected.push_back(t);
            }
            ASSERT_EQ(row(table, v), expected) << "vertex " << v;
        }
        EXPECT_EQ(table.offsets[numVertices], int(table.triangles.size()));
    }
}
