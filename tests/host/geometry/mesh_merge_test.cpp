#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <znGeom/MeshAdjTris.h>
#include <znGeom/MeshAlgorithms.h>
#include <znGeom/MeshMerge.h>
#include <znGeom/StandInExtension.h>

#include "mesh_builder.h"
#include "run_merge.h"

using namespace stltest;
using znGeom::CompactMesh;
using znGeom::MeshMerge;

namespace {

constexpr float inf = std::numeric_limits<float>::infinity();
const float notANumber = std::numeric_limits<float>::quiet_NaN();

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
// A cell edge of a grid whose cells are 2^21 wide: 2^16 cells less 43/128 of one.
const float cellEdge = 0x1p37f - 43 * 0x1p14f;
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
        // The usual edge of 2^23 makes cells 2^21 wide, with their edges 43/128 of a cell
        // below whole multiples, so the ball around the second vertex ends exactly on the edge
        // of its cell, where the first lies: the cell beyond must be searched.
        EdgeCase{"ExactlyTheToleranceAcrossACellEdge",
                 131072.0f,
                 {{cellEdge, 0x1p19f, 0x1p19f},
                  {cellEdge - 0x1p17f, 0x1p19f, 0x1p19f},
                  {cellEdge, 0x1p19f + 0x1p23f, 0x1p19f}},
                 {{0, 1, 2}},
                 {{cellEdge, 0x1p19f, 0x1p19f}, {cellEdge, 0x1p19f + 0x1p23f, 0x1p19f}},
                 {}},
        EdgeCase{"SmallestToleranceReachesTheSmallestStep",
                 denormMin,
                 {{0, 0, 0}, {denormMin, 0, 0}, {2 * denormMin, 0, 0}, {3 * denormMin, 0, 0}},
                 {{0, 1, 2}, {0, 2, 3}},
                 {{0, 0, 0}, {2 * denormMin, 0, 0}},
                 {}}),
    [](const testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

// Layouts that put many distinct vertices into one cell of a grid sized from the extent or from
// the tolerance alone. Every vertex is distinct and stays. The work is counted, not timed: a
// vertex compared with a share of all the others, or a table probed along a share of all its
// cells, exceeds the bound by far, while the lattice is small enough for such a search to end.
struct CrowdCase {
    const char* name;
    float tolerance;
    float origin, step; // points on a 30^3 lattice
    bool farPoint;      // one extra vertex at 1e30
};

void PrintTo(const CrowdCase& c, std::ostream* out) {
    *out << c.name;
}

class MergeCrowd : public testing::TestWithParam<CrowdCase> {};

TEST_P(MergeCrowd, DoesBoundedWorkPerVertexAndKeepsDistinctVertices) {
    const CrowdCase& c = GetParam();
    Points points;
    if (c.farPoint)
        points.push_back({1e30f, 1e30f, 1e30f});
    for (int i = 0; i < 30; ++i)
        for (int j = 0; j < 30; ++j)
            for (int k = 0; k < 30; ++k)
                points.push_back({c.origin + c.step * float(i), c.origin + c.step * float(j),
                                  c.origin + c.step * float(k)});
    Points twice = points;
    twice.insert(twice.end(), points.begin(), points.end());
    auto mesh = makeMesh(twice, {});
    znGeom::resetMeshAlgorithmStats();
    runMerge(*mesh, c.tolerance);
    EXPECT_EQ(pointsOf(*mesh), points);
    // Cells are at least four tolerances wide, so a vertex of a lattice one tolerance apart
    // meets about 64 kept vertices in the cells its tolerance reaches.
    const znGeom::MeshAlgorithmStats& work = znGeom::meshAlgorithmStats();
    EXPECT_LE(work.mergeDistanceTests, 100 * std::int64_t(twice.size()));
    EXPECT_LE(work.mergeTableProbes, 20 * std::int64_t(twice.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Crowds, MergeCrowd,
    testing::Values(CrowdCase{"SmallBesideFarPoint", 1e-7f, 0.0f, 1e-3f, true},
                    CrowdCase{"ToleranceBelowSpacing", 1e-12f, 1e-3f, 1e-9f, false},
                    CrowdCase{"NearFloatMax", 1e-5f, 3e38f, 1e32f, false},
                    CrowdCase{"DenseAtTheTolerance", 1.0f, -30.0f, 1.0078125f, false}),
    [](const testing::TestParamInfo<CrowdCase>& info) { return std::string(info.param.name); });

// Whole-number coordinates in the plane z = 0, the shape of many a CAD face, written as a soup:
// every distinct vertex is looked up in one cell of the grid, not also in those on the far side
// of a cell edge it sits on (2 to 8 cells, and as many probes at least).
TEST(MeshMerge, RoundCoordinatesAreLookedUpInOneCell) {
    constexpr int side = 60;
    Points soup;
    Triangles triangles;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const float x0 = float(x), x1 = float(x + 1), y0 = float(y), y1 = float(y + 1);
            for (const znGeom::MeshVertex& p : {znGeom::MeshVertex{x0, y0, 0},
                                                {x1, y0, 0},
                                                {x1, y1, 0},
                                                {x0, y0, 0},
                                                {x1, y1, 0},
                                                {x0, y1, 0}})
                soup.push_back(p);
            const int k = int(soup.size()) - 6;
            triangles.push_back({k, k + 1, k + 2});
            triangles.push_back({k + 3, k + 4, k + 5});
        }
    auto mesh = makeMesh(soup, triangles);
    znGeom::resetMeshAlgorithmStats();
    runMerge(*mesh, 1e-5f);
    EXPECT_EQ(mesh->getNumVertices(), (side + 1) * (side + 1));
    EXPECT_EQ(mesh->getNumTriangles(), 2 * side * side);
    // 1.4 probes a distinct vertex; 6.4 with the cell edges on whole numbers.
    EXPECT_LE(znGeom::meshAlgorithmStats().mergeTableProbes, 2 * (side + 1) * (side + 1));
}

TEST(MeshMerge, EmptyMeshAndPlacementsAreKept) {
    auto mesh = makeMesh({}, {});
    zn::list<znGeom::MeshPlacement> placements;
    placements.append({});
    MeshMerge merge(*mesh, placements, 0.5f);
    EXPECT_EQ(merge.getTolerance(), 0.5f);
    EXPECT_EQ(merge.getPlacements().size(), 1u);
    znUtil::Progress progress;
    znGeom::resetMeshAlgorithmStats();
    merge.merge(progress);
    EXPECT_EQ(mesh->getNumVertices(), 0);
    EXPECT_EQ(znGeom::meshAlgorithmStats().verticesMerged, 0);
    EXPECT_EQ(znGeom::meshAlgorithmStats().degenerateRemoved, 0);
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

namespace {

// The import's clean-up on a soup of two copies of one triangle, a triangle reaching outside the
// mesh, one that collapses, and a vertex no triangle keeps.
znGeom::MeshAlgorithmStats cleanUpOnThisThread() {
    znGeom::resetMeshAlgorithmStats();
    auto mesh =
        makeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {9, 9, 9}},
                 {{0, 1, 2}, {5, 3, 4}, {0, 3, 7}, {1, 3, 2}, {6, 6, 0}});
    runMerge(*mesh, 0.0f);
    znGeom::MeshAdjTris table;
    znGeom::meshAdjTris(*mesh, table);
    znGeom::meshRemoveDuplicateTris(*mesh, table);
    znUtil::Progress progress;
    znGeom::meshCompact(*mesh, progress);
    EXPECT_EQ(pointsOf(*mesh), (Points{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    EXPECT_EQ(trianglesOf(*mesh), (Triangles{{0, 1, 2}}));
    return znGeom::meshAlgorithmStats();
}

} // namespace

TEST(MeshAlgorithmStats, CountWhatEachStepRemovedOnTheCallingThreadOnly) {
    const znGeom::MeshAlgorithmStats stats = cleanUpOnThisThread();
    EXPECT_EQ(stats.verticesMerged, 3);
    EXPECT_EQ(stats.degenerateRemoved, 3); // two by the merge, {6, 6, 0} by itself
    EXPECT_EQ(stats.duplicatesRemoved, 1);
    EXPECT_EQ(stats.unusedVerticesRemoved, 1);
    EXPECT_GT(stats.mergeTableProbes, 0);
    EXPECT_GT(stats.duplicateProbes, 0);

    znGeom::MeshAlgorithmStats other;
    std::thread([&] { other = cleanUpOnThisThread(); }).join();
    EXPECT_EQ(other.verticesMerged, 3);
    EXPECT_EQ(znGeom::meshAlgorithmStats().verticesMerged, 3);
    EXPECT_EQ(znGeom::meshAlgorithmStats().duplicatesRemoved, 1);
    znGeom::resetMeshAlgorithmStats();
    EXPECT_EQ(znGeom::meshAlgorithmStats().degenerateRemoved, 0);
}

// Of the triangles the merge drops, those written with two equal corners, told apart from those
// the tolerance collapsed; counted only when the thread asked.
struct WrittenDegenerateCase {
    const char* name;
    float tolerance;
    Points points;
    Triangles triangles; // empty: the points as a soup
    bool counted;
    int dropped, written;
};

void PrintTo(const WrittenDegenerateCase& c, std::ostream* out) {
    *out << c.name;
}

class WrittenDegenerate : public testing::TestWithParam<WrittenDegenerateCase> {};

TEST_P(WrittenDegenerate, CountsTheDroppedTrianglesWrittenWithEqualCorners) {
    const WrittenDegenerateCase& c = GetParam();
    Triangles triangles = c.triangles;
    if (triangles.empty())
        for (int t = 0; 3 * t < int(c.points.size()); ++t)
            triangles.push_back({3 * t, 3 * t + 1, 3 * t + 2});
    auto mesh = makeMesh(c.points, triangles);
    znGeom::countWrittenDegenerate(c.counted);
    znGeom::resetMeshAlgorithmStats(); // leaves the switch as it is
    runMerge(*mesh, c.tolerance);
    znGeom::countWrittenDegenerate(false);
    EXPECT_EQ(znGeom::meshAlgorithmStats().degenerateRemoved, c.dropped);
    EXPECT_EQ(znGeom::meshAlgorithmStats().degenerateWritten, c.written);
}

INSTANTIATE_TEST_SUITE_P(
    MeshMerge, WrittenDegenerate,
    testing::Values(
        WrittenDegenerateCase{"SoupOneWrittenOneCollapsedByTheTolerance",
                              1e-5f,
                              {{0, 0, 0},
                               {1, 0, 0},
                               {0, 0, 0},
                               {0, 0, 0},
                               {1e-6f, 0, 0},
                               {0, 1, 0},
                               {0, 0, 0},
                               {1, 0, 0},
                               {0, 1, 0}},
                              {},
                              true,
                              2,
                              1},
        WrittenDegenerateCase{
            "SignedZerosAreEqual", 0.0f, {{-0.0f, 0, 0}, {0, 0, 0}, {1, 1, 1}}, {}, true, 1, 1},
        WrittenDegenerateCase{"NaNEqualsNothing",
                              1e-5f,
                              {{notANumber, 0, 0}, {notANumber, 0, 0}, {1, 1, 1}},
                              {},
                              true,
                              0,
                              0},
        WrittenDegenerateCase{"AnInfiniteVertexIsNeverMerged",
                              1e-5f,
                              {{inf, 0, 0}, {inf, 0, 0}, {1, 1, 1}},
                              {},
                              true,
                              0,
                              0},
        WrittenDegenerateCase{"OneIndexTwice",
                              1e-5f,
                              {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                              {{0, 0, 1}, {0, 1, 2}},
                              true,
                              1,
                              1},
        WrittenDegenerateCase{"NegativeToleranceDropsOnlyARepeatedIndex",
                              -1.0f,
                              {{0, 0, 0}, {0, 0, 0}, {0, 1, 0}},
                              {{0, 1, 2}, {2, 2, 0}},
                              true,
                              1,
                              1},
        WrittenDegenerateCase{
            "SwitchedOff", 1e-5f, {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}}, {}, false, 1, 0}),
    [](const testing::TestParamInfo<WrittenDegenerateCase>& info) {
        return std::string(info.param.name);
    });

TEST(MeshAlgorithmStats, TheWrittenDegenerateSwitchIsPerThreadAndOffAtFirst) {
    znGeom::countWrittenDegenerate(true);
    std::int64_t elsewhere = -1;
    std::thread([&] {
        auto mesh = makeMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 0}}, {{0, 1, 2}});
        znGeom::resetMeshAlgorithmStats();
        runMerge(*mesh, 0.0f);
        elsewhere = znGeom::meshAlgorithmStats().degenerateWritten;
    }).join();
    znGeom::countWrittenDegenerate(false);
    EXPECT_EQ(elsewhere, 0);
}
