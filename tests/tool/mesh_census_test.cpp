// The tool's edge census and shells against a plain reference: every edge in a map, shells by a
// union of the triangles of each edge. The meshes mix what the census must tell apart from
// a sound closed surface: open and overused edges, edges run the same way twice, fans too long
// for a scanned bucket, dropped triangles, several shells.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "MeshAnalysis.h"
#include "mesh_builder.h"

namespace {

struct RefEdge {
    long long uses = 0;
    long long forward = 0;
    int firstTriangle = -1;
};

void countRef(stlio::EdgeCensus& census, const RefEdge& e) {
    ++census.edges;
    if (e.uses == 1)
        ++census.openEdges;
    else if (e.uses == 2)
        ++census.manifoldEdges, census.inconsistentEdges += e.forward != 1;
    else
        ++census.overusedEdges;
}

struct Reference {
    stlio::EdgeCensus census;
    std::vector<long long> shellTriangles; // in the order of their first triangle
    std::vector<stlio::EdgeCensus> shellCensus;
    std::vector<std::uint32_t> shellOf; // per triangle; noShell for a dropped one
};

int rootOf(std::vector<int>& parent, int t) {
    while (parent[t] != t)
        t = parent[t] = parent[parent[t]];
    return t;
}

Reference reference(int vertices, const stltest::Triangles& triangles) {
    std::map<std::pair<int, int>, RefEdge> edges;
    std::vector<int> parent(triangles.size());
    std::iota(parent.begin(), parent.end(), 0);
    std::vector<bool> kept(triangles.size(), false);
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        const int c[3] = {triangles[t].a, triangles[t].b, triangles[t].c};
        if (c[0] == c[1] || c[1] == c[2] || c[2] == c[0] || *std::max_element(c, c + 3) >= vertices)
            continue;
        kept[t] = true;
        for (int k = 0; k < 3; ++k) {
            const int from = c[k], to = c[(k + 1) % 3];
            RefEdge& e = edges[{std::min(from, to), std::max(from, to)}];
            ++e.uses;
            e.forward += from < to;
            if (e.firstTriangle < 0)
                e.firstTriangle = static_cast<int>(t);
            const int a = rootOf(parent, e.firstTriangle), b = rootOf(parent, static_cast<int>(t));
            parent[std::max(a, b)] = std::min(a, b);
        }
    }
    Reference ref;
    ref.shellOf.assign(triangles.size(), stlio::noShell);
    std::map<int, std::size_t> shellOfRoot;
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        if (!kept[t])
            continue;
        const auto [at, fresh] =
            shellOfRoot.try_emplace(rootOf(parent, static_cast<int>(t)), ref.shellTriangles.size());
        if (fresh)
            ref.shellTriangles.push_back(0), ref.shellCensus.emplace_back();
        ++ref.shellTriangles[at->second];
        ref.shellOf[t] = static_cast<std::uint32_t>(at->second);
    }
    for (const auto& [key, e] : edges) {
        countRef(ref.census, e);
        countRef(ref.shellCensus[shellOfRoot.at(rootOf(parent, e.firstTriangle))], e);
    }
    return ref;
}

void expectSameCensus(const stlio::EdgeCensus& got, const stlio::EdgeCensus& want) {
    EXPECT_EQ(got.edges, want.edges);
    EXPECT_EQ(got.openEdges, want.openEdges);
    EXPECT_EQ(got.manifoldEdges, want.manifoldEdges);
    EXPECT_EQ(got.overusedEdges, want.overusedEdges);
    EXPECT_EQ(got.inconsistentEdges, want.inconsistentEdges);
}

// A closed octahedron on vertices first .. first + 5, wound consistently.
void addOctahedron(stltest::Triangles& triangles, int first) {
    const int ring[4] = {1, 2, 3, 4};
    for (int k = 0; k < 4; ++k) {
        const int a = first + ring[k], b = first + ring[(k + 1) % 4];
        triangles.push_back({first, a, b});
        triangles.push_back({first + 5, b, a});
    }
}

struct CensusCase {
    const char* name;
    int vertices;
    stltest::Triangles triangles;
};

stltest::Triangles randomTriangles(int vertices, int count, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> pick(0, vertices - 1);
    stltest::Triangles triangles;
    for (int t = 0; t < count; ++t)
        triangles.push_back({pick(random), pick(random), pick(random)});
    return triangles;
}

// Two cones of `rim` triangles each about apexes 0 and rim + 1, on the rim vertices 1 .. rim.
stltest::Triangles bipyramid(int rim) {
    stltest::Triangles triangles;
    for (int k = 0; k < rim; ++k)
        triangles.push_back({0, 1 + k, 1 + (k + 1) % rim});
    for (int k = 0; k < rim; ++k)
        triangles.push_back({rim + 1, 1 + (k + 1) % rim, 1 + k});
    return triangles;
}

std::vector<CensusCase> censusCases() {
    std::vector<CensusCase> cases;
    stltest::Triangles two;
    addOctahedron(two, 0);
    addOctahedron(two, 6);
    cases.push_back({"two_closed_bodies", 12, two});

    stltest::Triangles flipped = two;
    std::swap(flipped[3].b, flipped[3].c);
    cases.push_back({"one_facet_reversed", 12, flipped});

    stltest::Triangles repeated = two;
    repeated.push_back(repeated[5]); // a third use of each of its edges
    repeated.push_back(repeated[2]);
    std::swap(repeated.back().b, repeated.back().c); // a fourth use, the other way
    cases.push_back({"repeated_facets", 12, repeated});

    stltest::Triangles open = two;
    open.erase(open.begin() + 9);
    open.push_back({0, 0, 3}); // dropped
    cases.push_back({"open_and_dropped", 12, open});

    // One shell with a dropped triangle before its last; no triangle kept at all.
    stltest::Triangles oneWithDropped;
    addOctahedron(oneWithDropped, 0);
    oneWithDropped.insert(oneWithDropped.begin() + 3, {2, 2, 5});
    cases.push_back({"one_shell_and_a_dropped_triangle", 6, oneWithDropped});
    cases.push_back({"only_dropped", 3, {{0, 0, 1}, {2, 1, 1}}});

    // Vertex 0's edges: (0, 1) used three times, (0, 4) once, the others twice each way, so
    // that its uses are twice its edges as in a sound surface.
    cases.push_back(
        {"third_use_beside_an_open_edge", 5, {{0, 1, 2}, {1, 0, 3}, {1, 0, 4}, {0, 2, 3}}});

    // A fan of 40 triangles about vertex 0: its bucket is too long to scan.
    stltest::Triangles fan;
    for (int k = 0; k < 40; ++k)
        fan.push_back({0, 1 + k, 1 + (k + 1) % 40});
    cases.push_back({"closed_fan_hub", 41, fan});

    // Two cones on one rim: the first apex sees its last triangle while all its edges are
    // still open, too many to search one by one; with 100 rim vertices, more than a first
    // table of a fan's hub holds.
    cases.push_back({"bipyramid_apex_closed_first", 42, bipyramid(40)});
    cases.push_back({"bipyramid_of_100_rim_vertices", 102, bipyramid(100)});

    // A closed torus of 180,000 triangles in random order, one of them turned: most edges
    // stay open until near the end.
    stltest::Triangles torus;
    const int rows = 300, columns = 300;
    auto at = [&](int r, int c) { return (r % rows) * columns + c % columns; };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            torus.push_back({at(r, c), at(r + 1, c), at(r + 1, c + 1)});
            torus.push_back({at(r, c), at(r + 1, c + 1), at(r, c + 1)});
        }
    std::swap(torus[1234].b, torus[1234].c);
    std::shuffle(torus.begin(), torus.end(), std::mt19937(11));
    cases.push_back({"shuffled_torus", rows * columns, torus});

    // Dense soups: long and short buckets with every kind of edge.
    cases.push_back({"soup_of_few_vertices", 9, randomTriangles(9, 300, 1)});
    cases.push_back({"soup_of_some_vertices", 60, randomTriangles(60, 400, 2)});
    cases.push_back({"sparse_soup", 500, randomTriangles(500, 300, 3)});
    return cases;
}

stltest::Points pointsFor(const CensusCase& c) {
    stltest::Points points;
    for (int v = 0; v < c.vertices; ++v)
        points.push_back({static_cast<float>(v), static_cast<float>((v % 7) * (v % 7) % 7), 1.0f});
    return points;
}

class MeshCensusTest : public ::testing::TestWithParam<CensusCase> {};

TEST_P(MeshCensusTest, MatchesTheMapOfEveryEdge) {
    const CensusCase& c = GetParam();
    const stlio::MeshMeasures stats =
        stlio::measureMesh(*stltest::makeMesh(pointsFor(c), c.triangles));
    const Reference want = reference(c.vertices, c.triangles);

    expectSameCensus(stats.census, want.census);
    ASSERT_EQ(stats.shells.size(), want.shellTriangles.size());
    for (std::size_t s = 0; s < stats.shells.size(); ++s) {
        SCOPED_TRACE("shell " + std::to_string(s));
        EXPECT_EQ(stats.shells[s].triangles, want.shellTriangles[s]);
        expectSameCensus(stats.shells[s].census, want.shellCensus[s]);
    }
}

// The shell of each triangle, as the writer turns shells by it: the reference's union, with the
// same measures as without it.
TEST_P(MeshCensusTest, GivesEachTriangleItsShell) {
    const CensusCase& c = GetParam();
    const auto mesh = stltest::makeMesh(pointsFor(c), c.triangles);
    std::vector<std::uint32_t> shellOf = {7, 7}; // replaced whole
    const stlio::MeshMeasures withShells = stlio::measureMesh(*mesh, shellOf);
    const stlio::MeshMeasures plain = stlio::measureMesh(*mesh);
    EXPECT_EQ(shellOf, reference(c.vertices, c.triangles).shellOf);
    EXPECT_EQ(withShells.signedVolume, plain.signedVolume);
    ASSERT_EQ(withShells.shells.size(), plain.shells.size());
    for (std::size_t s = 0; s < plain.shells.size(); ++s)
        EXPECT_EQ(withShells.shells[s].signedVolume, plain.shells[s].signedVolume);
}

INSTANTIATE_TEST_SUITE_P(Meshes, MeshCensusTest, ::testing::ValuesIn(censusCases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
