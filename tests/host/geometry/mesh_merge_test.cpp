#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include <znGeom/MeshMerge.h>

#include "mesh_builder.h"

using namespace stltest;
using znGeom::CompactMesh;
using znGeom::MeshMerge;

namespace {

constexpr float inf = std::numeric_limits<float>::infinity();
const float notANumber = std::numeric_limits<float>::quiet_NaN();

struct Merged {
    int mergedVertices, droppedTriangles;
};

Merged runMerge(CompactMesh& mesh, float tolerance) {
    zn::list<znGeom::MeshPlacement> placements;
    MeshMerge merge(mesh, placements, tolerance);
    znUtil::Progress progress;
    merge.merge(progress);
    return {merge.getMergedVertices(), merge.getDroppedTriangles()};
}

} // namespace

TEST(MeshMerge, SoupBecomesSharedVerticesAndBadTrianglesGo) {
    // Two triangles of a square as a soup, corners off by less than the tolerance, then a
    // triangle that collapses and two with indices out of range.
    auto mesh = makeMesh({{0, 0, 0},
                          {1, 0, 0},
                          {1, 1, 0},
                          {0, 0, 1e-6f},
                          {1, 1, 0},
                          {0, 1, 0},
                          {1.0000005f, 0, 0},
                          {5, 5, 5}},
                         {{0, 1, 2}, {3, 4, 5}, {0, 3, 5}, {0, 1, 8}, {-1, 1, 2}, {7, 6, 5}});
    const Merged result = runMerge(*mesh, 1e-5f);
    EXPECT_EQ(pointsOf(*mesh), (Points{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {5, 5, 5}}));
    EXPECT_EQ(trianglesOf(*mesh), (Triangles{{0, 1, 2}, {0, 2, 3}, {4, 1, 3}}));
    EXPECT_EQ(result.mergedVertices, 3);
    EXPECT_EQ(result.droppedTriangles, 3);
}

TEST(MeshMerge, GreedyInVertexOrderJoinsTheEarliestKeptVertex) {
    // B joins A; C is within reach of B but not of A, and B is not kept, so C is kept; D is
    // nearer C but joins A, the earliest kept vertex in reach.
    auto mesh = makeMesh({{0, 0, 0}, {0.8f, 0, 0}, {1.6f, 0, 0}, {0.9f, 0, 0}, {1.6f, 0.5f, 0}},
                         {{0, 1, 2}, {2, 3, 4}, {0, 2, 4}});
    const Merged result = runMerge(*mesh, 1.0f);
    EXPECT_EQ(pointsOf(*mesh), (Points{{0, 0, 0}, {1.6f, 0, 0}}));
    EXPECT_EQ(trianglesOf(*mesh), Triangles{});
    EXPECT_EQ(result.mergedVertices, 3);
    EXPECT_EQ(result.droppedTriangles, 3);
}

TEST(MeshMerge, AttributesFollowTheirVertices) {
    const znGeom::MeshNormal normals[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}};
    const znGeom::MeshUV uvs[] = {{0, 0}, {0.1f, 0}, {0.2f, 0}, {0.3f, 0}};
    const znGeom::MeshColour colours[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}};
    auto mesh = makeMesh({{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{0, 2, 3}, {1, 2, 3}},
                         normals, uvs, colours);
    runMerge(*mesh, 0.0f);
    ASSERT_EQ(mesh->getNumVertices(), 3);
    const std::vector<float> n(mesh->getNormalsRaw(), mesh->getNormalsRaw() + 9);
    const std::vector<float> uv(mesh->getUVsRaw(), mesh->getUVsRaw() + 6);
    const std::vector<float> c(mesh->getColoursRaw(), mesh->getColoursRaw() + 12);
    EXPECT_EQ(n, (std::vector<float>{1, 0, 0, 0, 0, 1, -1, 0, 0}));
    EXPECT_EQ(uv, (std::vector<float>{0, 0, 0.2f, 0, 0.3f, 0}));
    EXPECT_EQ(c, (std::vector<float>{1, 0, 0, 1, 0, 0, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(trianglesOf(*mesh), (Triangles{{0, 1, 2}, {0, 1, 2}}));
}

// Tolerances and coordinates at the edges of the float range: which vertices stay, and which
// triangles survive. Every case would crash, hang or hit undefined behaviour somewhere if the
// cells were computed carelessly.
struct EdgeCase {
    const char* name;
    float tolerance;
    Points points;
    Triangles triangles;
    Points expectedPoints;
    Triangles expectedTriangles;
};

// Names the case in failure messages (GoogleTest would otherwise dump its bytes, padding and all).
void PrintTo(const EdgeCase& c, std::ostream* out) {
    *out << c.name;
}

class MergeEdgeCase : public testing::TestWithParam<EdgeCase> {};

TEST_P(MergeEdgeCase, KeepsTheRightVertices) {
    const EdgeCase& c = GetParam();
    auto mesh = makeMesh(c.points, c.triangles);
    const Merged result = runMerge(*mesh, c.tolerance);
    EXPECT_EQ(pointsOf(*mesh), c.expectedPoints);
    EXPECT_EQ(trianglesOf(*mesh), c.expectedTriangles);
    EXPECT_EQ(result.mergedVertices, int(c.points.size() - c.expectedPoints.size()));
    EXPECT_EQ(result.droppedTriangles, int(c.triangles.size() - c.expectedTriangles.size()));
}

const float denormMin = std::numeric_limits<float>::denorm_min();
const float belowMax = std::nextafter(FLT_MAX, 0.0f);
const float above1e6 = std::nextafter(1e6f, 2e6f);

INSTANTIATE_TEST_SUITE_P(
    Tolerances, MergeEdgeCase,
    testing::Values(
        EdgeCase{"ZeroMergesEqualCoordinatesAndSignedZeros",
                 0.0f,
                 {{-0.0f, 0, 1}, {0, -0.0f, 1}, {std::nextafter(0.0f, 1.0f), 0, 1}, {2, 2, 2}},
                 {{0, 2, 3}, {1, 2, 3}, {0, 1, 3}},
                 {{-0.0f, 0, 1}, {denormMin, 0, 1}, {2, 2, 2}},
                 {{0, 1, 2}, {0, 1, 2}}},
        EdgeCase{"NegativeMergesNothingButDropsBadTriangles",
                 -1.0f,
                 {{1, 1, 1}, {1, 1, 1}, {2, 2, 2}},
                 {{0, 1, 2}, {0, 0, 2}, {0, 1, 3}, {0, -5, 1}, {2, 1, 0}},
                 {{1, 1, 1}, {1, 1, 1}, {2, 2, 2}},
                 {{0, 1, 2}, {2, 1, 0}}},
        EdgeCase{"NaNMergesNothing",
                 notANumber,
                 {{1, 1, 1}, {1, 1, 1}, {2, 2, 2}},
                 {{0, 1, 2}, {1, 1, 2}},
                 {{1, 1, 1}, {1, 1, 1}, {2, 2, 2}},
                 {{0, 1, 2}}},
        EdgeCase{"HugeMergesEverythingFinite",
                 1e30f,
                 {{-1e6f, 0, 0}, {1e6f, 3, -7}, {0, 1e6f, 1e6f}},
                 {{0, 1, 2}},
                 {{-1e6f, 0, 0}},
                 {}},
        EdgeCase{"FloatMaxReachesHalfTheRange",
                 FLT_MAX,
                 {{-FLT_MAX, 0, 0}, {0, 0, 0}, {FLT_MAX, 0, 0}, {FLT_MAX, FLT_MAX, FLT_MAX}},
                 {{0, 1, 2}, {0, 2, 3}},
                 {{-FLT_MAX, 0, 0}, {FLT_MAX, 0, 0}, {FLT_MAX, FLT_MAX, FLT_MAX}},
                 {{0, 1, 2}}},
        EdgeCase{
            "InfiniteMergesFiniteButNotNonFinite",
            inf,
            {{-FLT_MAX, -FLT_MAX, -FLT_MAX}, {FLT_MAX, FLT_MAX, FLT_MAX}, {inf, 0, 0}, {0, 0, 0}},
            {{0, 2, 1}, {2, 3, 0}},
            {{-FLT_MAX, -FLT_MAX, -FLT_MAX}, {inf, 0, 0}},
            {}},
        EdgeCase{"NonFiniteVerticesAreNeverMerged",
                 1.0f,
                 {{notANumber, 0, 0},
                  {notANumber, 0, 0},
                  {inf, 1, 1},
                  {inf, 1, 1},
                  {0, -inf, 0},
                  {0, 0, 0},
                  {0, 0, 0.5f}},
                 {{0, 1, 2}, {2, 3, 4}, {4, 5, 6}, {0, 5, 6}},
                 {{notANumber, 0, 0},
                  {notANumber, 0, 0},
                  {inf, 1, 1},
                  {inf, 1, 1},
                  {0, -inf, 0},
                  {0, 0, 0}},
                 {{0, 1, 2}, {2, 3, 4}}},
        EdgeCase{"NearTheFloatLimits",
                 1e-5f,
                 {{FLT_MAX, FLT_MAX, FLT_MAX},
                  {belowMax, FLT_MAX, FLT_MAX},
                  {FLT_MAX, FLT_MAX, FLT_MAX},
                  {-FLT_MAX, -FLT_MAX, 0},
                  {-FLT_MAX, -FLT_MAX, 0},
                  {denormMin, 0, 0},
                  {0, 0, 0}},
                 {{0, 1, 3}, {2, 1, 4}, {5, 6, 0}},
                 {{FLT_MAX, FLT_MAX, FLT_MAX},
                  {belowMax, FLT_MAX, FLT_MAX},
                  {-FLT_MAX, -FLT_MAX, 0},
                  {denormMin, 0, 0}},
                 {{0, 1, 2}, {0, 1, 2}}},
        EdgeCase{"FarBelowTheFloatSpacing",
                 1e-30f,
                 {{1e6f, 1e6f, 1e6f},
                  {above1e6, 1e6f, 1e6f},
                  {1e6f, 1e6f, 1e6f},
                  {0, 0, 1e-31f},
                  {0, 0, 0}},
                 {{0, 1, 2}, {2, 1, 3}, {3, 4, 0}},
                 {{1e6f, 1e6f, 1e6f}, {above1e6, 1e6f, 1e6f}, {0, 0, 1e-31f}},
                 {{0, 1, 2}}},
        EdgeCase{"SmallestToleranceReachesTheSmallestStep",
                 denormMin,
                 {{0, 0, 0}, {denormMin, 0, 0}, {2 * denormMin, 0, 0}, {3 * denormMin, 0, 0}},
                 {{0, 1, 2}, {0, 2, 3}},
                 {{0, 0, 0}, {2 * denormMin, 0, 0}},
                 {}}),
    [](const testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

// Layouts that put many distinct vertices into one cell of a grid sized from the extent or from
// the tolerance alone; a quadratic search would not finish. Every vertex is distinct and stays.
struct CrowdCase {
    const char* name;
    float tolerance;
    float origin, step; // points on a 60^3 lattice
    bool farPoint;      // one extra vertex at 1e30
};

void PrintTo(const CrowdCase& c, std::ostream* out) {
    *out << c.name;
}

class MergeCrowd : public testing::TestWithParam<CrowdCase> {};

TEST_P(MergeCrowd, StaysFastAndKeepsDistinctVertices) {
    const CrowdCase& c = GetParam();
    Points points;
    if (c.farPoint)
        points.push_back({1e30f, 1e30f, 1e30f});
    for (int i = 0; i < 60; ++i)
        for (int j = 0; j < 60; ++j)
            for (int k = 0; k < 60; ++k)
                points.push_back({c.origin + c.step * float(i), c.origin + c.step * float(j),
                                  c.origin + c.step * float(k)});
    Points twice = points;
    twice.insert(twice.end(), points.begin(), points.end());
    auto mesh = makeMesh(twice, {});
    runMerge(*mesh, c.tolerance);
    EXPECT_EQ(pointsOf(*mesh), points);
}

INSTANTIATE_TEST_SUITE_P(
    Crowds, MergeCrowd,
    testing::Values(CrowdCase{"SmallBesideFarPoint", 1e-7f, 0.0f, 1e-3f, true},
                    CrowdCase{"ToleranceBelowSpacing", 1e-12f, 1e-3f, 1e-9f, false},
                    CrowdCase{"NearFloatMax", 1e-5f, 3e38f, 1e32f, false},
                    CrowdCase{"DenseAtTheTolerance", 1.0f, -30.0f, 1.0078125f, false}),
    [](const testing::TestParamInfo<CrowdCase>& info) { return std::string(info.param.name); });

TEST(MeshMerge, EmptyMeshAndPlacementsAreKept) {
    auto mesh = makeMesh({}, {});
    zn::list<znGeom::MeshPlacement> placements;
    placements.append({});
    MeshMerge merge(*mesh, placements, 0.5f);
    EXPECT_EQ(merge.getTolerance(), 0.5f);
    EXPECT_EQ(merge.getPlacements().size(), 1u);
    znUtil::Progress progress;
    merge.merge(progress);
    EXPECT_EQ(mesh->getNumVertices(), 0);
    EXPECT_EQ(merge.getMergedVertices(), 0);
    EXPECT_EQ(merge.getDroppedTriangles(), 0);
}

TEST(MeshMerge, ReportsProgressFromBeginToEnd) {
    std::vector<long long> done;
    std::string task;
    znUtil::Progress::setHandler([&](const char* name, long long d, long long total) {
        task = name;
        done.push_back(d);
        EXPECT_GT(total, 0);
    });
    Points points(70000, {1, 2, 3});
    auto mesh = makeMesh(points, {{0, 1, 2}});
    runMerge(*mesh, 1e-3f);
    znUtil::Progress::setHandler({});
    EXPECT_EQ(task, "merge vertices");
    ASSERT_GE(done.size(), 3u);
    EXPECT_EQ(done.front(), 0);
    EXPECT_EQ(done.back(), 70001);
    EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
}
