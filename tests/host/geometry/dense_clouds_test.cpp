#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <znGeom/StandInExtension.h>

#include "merge_oracle.h"
#include "mesh_builder.h"
#include "run_merge.h"

// Shapes that crowd the merge's grid: corners in dense clouds, while the edges, about 1 long,
// give the grid cells 64 tolerances wide. A search through every kept vertex of a cell compares
// a vertex with a share of the whole cloud; the work is counted, not timed.

using namespace stltest;

namespace {

constexpr float tolerance = 1e-5f;

struct Soup {
    Points points;
    Triangles triangles;
};

// side^3 facets, a soup: the first corners on a side x side x side lattice `spacing` apart near
// the origin, the second and third the same lattice moved by 1 along x and along y.
Soup denseClouds(int side, float spacing) {
    Soup soup;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j)
            for (int k = 0; k < side; ++k) {
                const float x = spacing * float(i), y = spacing * float(j), z = spacing * float(k);
                const int first = int(soup.points.size());
                soup.points.push_back({x, y, z});
                soup.points.push_back({x + 1.0f, y, z});
                soup.points.push_back({x, y + 1.0f, z});
                soup.triangles.push_back({first, first + 1, first + 2});
            }
    return soup;
}

// `count` points a unit apart along x, far from the clouds, in facets whose edges are about 1.
void addSparseRow(Soup& soup, int count) {
    for (int n = 0; n < count; n += 3) {
        const int first = int(soup.points.size());
        for (int c = 0; c < 3; ++c)
            soup.points.push_back({100.0f + float(n + c), 50.0f, 50.0f});
        soup.triangles.push_back({first, first + 1, first + 2});
    }
}

// The brute-force merge's result as the mesh must hold it.
Soup bruteForceMerge(const Soup& soup) {
    const MergeOracle oracle = stltest::bruteForceMerge(
        reinterpret_cast<const float*>(soup.points.data()), int(soup.points.size()),
        reinterpret_cast<const int*>(soup.triangles.data()), int(soup.triangles.size()), tolerance);
    Soup out;
    for (const int v : oracle.kept)
        out.points.push_back(soup.points[std::size_t(v)]);
    for (std::size_t i = 0; i < oracle.triangles.size(); i += 3)
        out.triangles.push_back(
            {oracle.triangles[i], oracle.triangles[i + 1], oracle.triangles[i + 2]});
    return out;
}

struct OracleCase {
    const char* name;
    Soup (*make)();
};

void PrintTo(const OracleCase& c, std::ostream* out) {
    *out << c.name;
}

class DenseCloudsMatchBruteForce : public testing::TestWithParam<OracleCase> {};

} // namespace

// The crowded cells are split and the pass then gives its grid over to finer cells; the mesh
// stays the one the plain greedy rule gives, bit for bit. Lattices a little over and a little
// under the tolerance, a shuffled cloud with repeated positions, and clouds before and after
// far-apart vertices, so that cells split while the table grows and the finer grid then meets
// sparse vertices too.
TEST_P(DenseCloudsMatchBruteForce, Exactly) {
    const Soup soup = GetParam().make();
    const Soup expected = bruteForceMerge(soup);
    auto mesh = makeMesh(soup.points, soup.triangles);
    runMerge(*mesh, tolerance);
    ASSERT_EQ(pointsOf(*mesh), expected.points);
    ASSERT_EQ(trianglesOf(*mesh), expected.triangles);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, DenseCloudsMatchBruteForce,
    testing::Values(
        OracleCase{"OverTheTolerance", [] { return denseClouds(16, 1.2f * tolerance); }},
        OracleCase{"JustOverTheTolerance", [] { return denseClouds(16, 1.01f * tolerance); }},
        OracleCase{"JustUnderTheTolerance", [] { return denseClouds(16, 0.99f * tolerance); }},
        OracleCase{"UnderTheTolerance", [] { return denseClouds(16, 0.8f * tolerance); }},
        OracleCase{"ThenSparse",
                   [] {
                       Soup soup = denseClouds(12, 1.1f * tolerance);
                       addSparseRow(soup, 3000);
                       return soup;
                   }},
        OracleCase{"SmallCloudThenSparse",
                   [] {
                       // Too few crowded vertices to give the grid over: cells split as the
                       // table grows for the sparse ones.
                       Soup soup = denseClouds(7, 1.05f * tolerance);
                       addSparseRow(soup, 6000);
                       return soup;
                   }},
        OracleCase{"SparseThenCloud",
                   [] {
                       Soup soup;
                       addSparseRow(soup, 3000);
                       const Soup clouds = denseClouds(12, 0.9f * tolerance);
                       const int offset = int(soup.points.size());
                       soup.points.insert(soup.points.end(), clouds.points.begin(),
                                          clouds.points.end());
                       for (const znGeom::MeshTriangle& t : clouds.triangles)
                           soup.triangles.push_back({t.a + offset, t.b + offset, t.c + offset});
                       return soup;
                   }},
        OracleCase{"ShuffledCloudWithRepeats",
                   [] {
                       // Uniform in a cube 30 tolerances wide, a fifth of the points repeats
                       // of earlier ones, in triangles with a corner 1 away.
                       std::mt19937 rng(7);
                       std::uniform_real_distribution<float> in(0.0f, 30 * tolerance);
                       Soup soup;
                       while (soup.points.size() < 9000) {
                           const int first = int(soup.points.size());
                           for (int c = 0; c < 2; ++c)
                               soup.points.push_back(
                                   rng() % 5 == 0 && first > 0
                                       ? soup.points[rng() % first]
                                       : znGeom::MeshVertex{in(rng), in(rng), in(rng)});
                           soup.points.push_back({1.0f, 1.0f, 1.0f});
                           soup.triangles.push_back({first, first + 1, first + 2});
                       }
                       return soup;
                   }}),
    [](const testing::TestParamInfo<OracleCase>& info) { return std::string(info.param.name); });

namespace {

// The dense clouds at 8,000, 64,000 and 216,000 facets, with a lattice spacing in tolerances;
// `allOnOne` puts every corner of every facet at the origin instead.
struct WorkCase {
    const char* name;
    int side;
    float spacing;
    bool allOnOne = false;
};

void PrintTo(const WorkCase& c, std::ostream* out) {
    *out << c.name;
}

class DenseCloudsWork : public testing::TestWithParam<WorkCase> {};

} // namespace

// Every vertex is compared with a few dozen kept vertices at most, and reads a few table slots,
// however many share its cloud; a search through whole cells compares it with a share of the
// cloud, thousands at 8,000 facets already.
TEST_P(DenseCloudsWork, StaysBoundedPerVertex) {
    const WorkCase& c = GetParam();
    Soup soup = denseClouds(c.side, c.spacing * tolerance);
    if (c.allOnOne)
        for (znGeom::MeshVertex& p : soup.points)
            p = {0.0f, 0.0f, 0.0f};
    auto mesh = makeMesh(soup.points, soup.triangles);
    znGeom::resetMeshAlgorithmStats();
    const Merged result = runMerge(*mesh, tolerance);
    const znGeom::MeshAlgorithmStats& work = znGeom::meshAlgorithmStats();
    const auto vertices = std::int64_t(soup.points.size());
    EXPECT_LE(work.mergeDistanceTests, 40 * vertices);
    EXPECT_LE(work.mergeTableProbes, 16 * vertices);
    if (c.allOnOne) {
        EXPECT_EQ(mesh->getNumVertices(), 1);
        EXPECT_EQ(mesh->getNumTriangles(), 0);
    } else if (c.spacing > 1.0f) {
        EXPECT_EQ(pointsOf(*mesh), soup.points);
        EXPECT_EQ(trianglesOf(*mesh), soup.triangles);
    } else {
        EXPECT_GT(result.mergedVertices, 0);
        EXPECT_EQ(result.droppedTriangles, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Clouds, DenseCloudsWork,
    testing::Values(WorkCase{"Over8k", 20, 1.2f}, WorkCase{"JustOver8k", 20, 1.01f},
                    WorkCase{"JustUnder8k", 20, 0.99f}, WorkCase{"Over64k", 40, 1.2f},
                    WorkCase{"JustOver64k", 40, 1.01f}, WorkCase{"JustUnder64k", 40, 0.99f},
                    WorkCase{"Under64k", 40, 0.8f}, WorkCase{"Over216k", 60, 1.2f},
                    WorkCase{"JustOver216k", 60, 1.01f}, WorkCase{"JustUnder216k", 60, 0.99f},
                    WorkCase{"EachCloudOnOnePosition216k", 60, 0.0f},
                    WorkCase{"AllCornersOnOnePosition216k", 60, 1.2f, true}),
    [](const testing::TestParamInfo<WorkCase>& info) { return std::string(info.param.name); });
