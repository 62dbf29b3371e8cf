#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <znGeom/MeshAdjTris.h>
#include <znGeom/MeshAlgorithms.h>
#include <znGeom/StandInExtension.h>

#include "mesh_builder.h"
#include "table_ints.h"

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

TEST(MeshRemoveDuplicateTris, BusyVertexCostsFewProbesPerTriangleWhateverItsDegree) {
    // A fan of triangles around vertex 0, each present in two windings, and every tenth a third
    // time. Grouping vertex 0's row costs a few probes per triangle at any size, counted here
    // rather than timed; a pairwise search within it would cost thousands, and sorting it a
    // logarithm of the fan more.
    for (const int fan : {20000, 320000}) {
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
        SCOPED_TRACE(testing::Message() << "fan " << fan);
        EXPECT_EQ(trianglesOf(*mesh), expected);
        const znGeom::MeshAlgorithmStats& stats = znGeom::meshAlgorithmStats();
        EXPECT_EQ(stats.duplicatesRemoved, std::int64_t(triangles.size() - expected.size()));
        EXPECT_LE(stats.duplicateProbes, 6 * std::int64_t(triangles.size()));
    }
}

// Tables that do not describe the mesh, or whose rows would leave their entries, are not
// followed: the removal works from a table of its own instead. That shows in the entries it reads
// (the probes), so a table wrongly trusted is caught without a sanitizer's help.
struct UntrustedTable {
    const char* name;
    std::vector<int> offsets, entries;
    int numTriangles;
};

void PrintTo(const UntrustedTable& c, std::ostream* out) {
    *out << c.name;
}

class MeshRemoveDuplicateTrisTable : public testing::TestWithParam<UntrustedTable> {};

TEST_P(MeshRemoveDuplicateTrisTable, IsReplacedByOneOfTheMesh) {
    const UntrustedTable& c = GetParam();
    const Triangles triangles = {{0, 1, 2}, {2, 1, 0}, {1, 2, 3}};
    auto reference = makeMesh(Points(4), triangles);
    znGeom::resetMeshAlgorithmStats();
    removeDuplicates(*reference);
    const std::int64_t ownProbes = znGeom::meshAlgorithmStats().duplicateProbes;

    znGeom::MeshAdjTris table;
    setInts(table.offsets, c.offsets);
    setInts(table.triangles, c.entries);
    table.numTriangles = c.numTriangles;
    auto mesh = makeMesh(Points(4), triangles);
    znGeom::resetMeshAlgorithmStats();
    znGeom::meshRemoveDuplicateTris(*mesh, table);
    EXPECT_EQ(trianglesOf(*mesh), (Triangles{{0, 1, 2}, {1, 2, 3}}));
    EXPECT_EQ(znGeom::meshAlgorithmStats().duplicateProbes, ownProbes);
}

constexpr int intMin = std::numeric_limits<int>::min();

INSTANTIATE_TEST_SUITE_P(
    MeshRemoveDuplicateTris, MeshRemoveDuplicateTrisTable,
    testing::Values(UntrustedTable{"OfAMeshWithMoreVertices", std::vector<int>(41, 0), {}, 3},
                    UntrustedTable{
                        "OfAMeshWithOtherTriangles", {0, 2, 4, 6, 6}, {0, 1, 0, 1, 0, 1}, 2},
                    UntrustedTable{"RowsRunBackwards", {0, 3, 1, 2, 3}, {0, 1, 2}, 3},
                    UntrustedTable{"OffsetsRunPastTheEntries", {0, 5, 5, 5, 5}, {0, 1, 2}, 3},
                    UntrustedTable{"ALastOffsetPastTheEntries", {0, 2, 3, 3, 9}, {0, 1, 2}, 3},
                    UntrustedTable{"AFirstOffsetAboveZero", {1, 2, 3, 3, 3}, {0, 1, 2}, 3},
                    UntrustedTable{"AnOffsetAtIntMin", {0, intMin, 3, 3, 3}, {0, 1, 2}, 3},
                    UntrustedTable{"ALastOffsetAtIntMin", {0, 1, 2, 3, intMin}, {0, 1, 2}, 3},
                    UntrustedTable{"AFirstOffsetAtIntMin", {intMin, 1, 2, 3, 3}, {0, 1, 2}, 3}),
    [](const testing::TestParamInfo<UntrustedTable>& info) {
        return std::string(info.param.name);
    });

TEST(MeshRemoveDuplicateTris, TableOfTheRightSizeWithEntriesOutsideTheTrianglesIsFollowed) {
    // Rows that do not leave their entries are walked; entries outside the triangles are passed
    // over.
    auto mesh = makeMesh(Points(4), {{0, 1, 2}, {2, 1, 0}, {1, 2, 3}});
    znGeom::MeshAdjTris table;
    setInts(table.offsets, {0, 3, 3, 3, 3});
    setInts(table.triangles, {7, -3, 0});
    table.numTriangles = mesh->getNumTriangles();
    znGeom::meshRemoveDuplicateTris(*mesh, table);
    EXPECT_EQ(trianglesOf(*mesh), (Triangles{{0, 1, 2}, {2, 1, 0}, {1, 2, 3}}));
}

namespace {

// Triangles kept by a plain search: the first of each set of three in-range corners, with
// degenerate and out-of-range triangles compared as they are.
Triangles keptByReference(const Triangles& triangles, int numVertices) {
    std::set<std::array<int, 3>> seen;
    Triangles kept;
    for (const znGeom::MeshTriangle& t : triangles) {
        std::array<int, 3> corners{t.a, t.b, t.c};
        std::sort(corners.begin(), corners.end());
        const bool inRange = corners[0] >= 0 && corners[2] < numVertices;
        if (!inRange || seen.insert(corners).second)
            kept.push_back(t);
    }
    return kept;
}

// What a table decides, whatever it holds: within each row v, of the listed triangles whose
// lowest corner is v, every one with the corners of an earlier listed one goes.
Triangles keptByTable(const Triangles& triangles, const znGeom::MeshAdjTris& table) {
    const auto sorted = [&](int t) {
        std::array<int, 3> c{triangles[t].a, triangles[t].b, triangles[t].c};
        std::sort(c.begin(), c.end());
        return c;
    };
    std::set<int> removed;
    for (int v = 0; v < table.getNumVertices(); ++v)
        for (const int* i = table.begin(v); i != table.end(v); ++i)
            for (const int* j = table.begin(v); j != table.end(v); ++j)
                if (*i >= 0 && *i < *j && *j < int(triangles.size()) && sorted(*i)[0] == v &&
                    sorted(*i) == sorted(*j))
                    removed.insert(*j);
    Triangles kept;
    for (int t = 0; t < int(triangles.size()); ++t)
        if (!removed.count(t))
            kept.push_back(triangles[t]);
    return kept;
}

// A strip of quads with its vertices numbered in order of first use, as after a merge, with
// copies of its triangles planted near and far, rotated and reversed, some several times; a fan
// around one vertex with more triangles than a row is searched through; degenerate triangles
// and corners out of range, repeated too.
Triangles plantedMesh(std::mt19937& random, int& numVertices) {
    const int columns = 2 + int(random() % 12), bands = 1 + int(random() % 6);
    Triangles triangles;
    for (int b = 0; b < bands; ++b)
        for (int c = 0; c < columns; ++c) {
            const int up = b * columns, down = up + columns, next = (c + 1) % columns;
            triangles.push_back({up + c, down + c, down + next});
            triangles.push_back({up + c, down + next, up + next});
        }
    numVertices = (bands + 1) * columns;
    const int hub = int(random() % numVertices), fan = 40 + int(random() % 20);
    for (int i = 0; i < fan; ++i)
        triangles.push_back({hub, numVertices + i, numVertices + i + 1});
    numVertices += fan + 1;
    triangles.push_back({0, 0, 1});
    triangles.push_back({2, 2, 2});
    triangles.push_back({0, 1, numVertices});
    triangles.push_back({-1, 0, 1});

    const int copies = int(random() % 30);
    for (int k = 0; k < copies; ++k) {
        const std::size_t from = random() % triangles.size();
        znGeom::MeshTriangle t = triangles[from];
        if (random() % 2)
            t = {t.b, t.c, t.a};
        if (random() % 2)
            t = {t.c, t.b, t.a};
        const std::size_t near = std::min(triangles.size(), from + 1 + random() % 20);
        const std::size_t at =
            random() % 2 ? near : from + 1 + random() % (triangles.size() - from);
        triangles.insert(triangles.begin() + std::ptrdiff_t(at), t);
    }

    // Renumber the vertices by first use, so that most triangles are cleared without the table.
    std::vector<int> order(numVertices + 2, -1);
    int next = 0;
    for (znGeom::MeshTriangle& t : triangles)
        for (int* c : {&t.a, &t.b, &t.c})
            if (*c >= 0 && *c < numVertices)
                *c = order[*c] >= 0 ? order[*c] : (order[*c] = next++);
    return triangles;
}

} // namespace

TEST(MeshRemoveDuplicateTris, AgreesWithAPlainSearchOnPlantedAndRandomMeshes) {
    std::mt19937 random(12);
    for (int round = 0; round < 400; ++round) {
        int numVertices = 0;
        Triangles triangles;
        if (round % 2) {
            triangles = plantedMesh(random, numVertices);
        } else {
            // Few vertices in no particular order: repeats of every kind, near and far.
            numVertices = 3 + int(random() % 6);
            const int count = int(random() % 60);
            const auto corner = [&] { return int(random() % (numVertices + 2)) - 1; };
            for (int t = 0; t < count; ++t)
                triangles.push_back({corner(), corner(), corner()});
        }
        SCOPED_TRACE(round);
        auto mesh = makeMesh(Points(numVertices), triangles);
        znGeom::resetMeshAlgorithmStats();
        removeDuplicates(*mesh);
        const Triangles expected = keptByReference(triangles, numVertices);
        ASSERT_EQ(trianglesOf(*mesh), expected);
        EXPECT_EQ(znGeom::meshAlgorithmStats().duplicatesRemoved,
                  std::int64_t(triangles.size() - expected.size()));
    }
}

TEST(MeshRemoveDuplicateTris, ATableOfTheRightSizeDecidesWhatItLists) {
    // The table's rows are followed even where they do not describe the mesh: lists of random
    // entries, some outside the triangles, some repeated, rows out of order.
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        const int numVertices = 3 + int(random() % 5);
        Triangles triangles;
        const int count = 1 + int(random() % 30);
        for (int t = 0; t < count; ++t)
            triangles.push_back({int(random() % numVertices), int(random() % numVertices),
                                 int(random() % (numVertices + 1))});
        znGeom::MeshAdjTris table;
        table.numTriangles = count;
        std::vector<int> offsets = {0}, entries;
        for (int v = 0; v < numVertices; ++v) {
            const int length = int(random() % (round % 3 ? 8 : 50));
            for (int i = 0; i < length; ++i)
                entries.push_back(int(random() % (count + 2)) - 1);
            offsets.push_back(int(entries.size()));
        }
        setInts(table.offsets, offsets);
        setInts(table.triangles, entries);
        SCOPED_TRACE(round);
        auto mesh = makeMesh(Points(numVertices), triangles);
        znGeom::meshRemoveDuplicateTris(*mesh, table);
        ASSERT_EQ(trianglesOf(*mesh), keptByTable(triangles, table));
    }
}
