// The tool's area (and a single shell's volume), summed over the kept triangles in index order
// however the triangles are taken (one or two at a time) and wherever dropped ones fall among
// them: the same doubles, bit for bit, as a plain sum of each triangle's cross product.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "MeshAnalysis.h"
#include "mesh_builder.h"

namespace {

// Points far from the origin with uneven coordinates, so that any change in the order or in
// the precision of the arithmetic shows in the last bits.
stltest::Points scatteredPoints(int count) {
    stltest::Points points;
    for (int i = 0; i < count; ++i)
        points.push_back({1000.0f + 0.37f * static_cast<float>(i * i % 17),
                          -250.0f * static_cast<float>(1 + i % 3) + 1.13f * static_cast<float>(i),
                          3.5f + 0.071f * static_cast<float>(i * i * i % 29)});
    return points;
}

struct PlainSums {
    double area = 0.0;
    double signedVolume = 0.0;
};

// Each kept triangle's doubled area and sextupled tetrahedron, summed in order.
PlainSums plainSums(const stltest::Points& points, const stltest::Triangles& triangles) {
    double area2 = 0.0, volume6 = 0.0;
    for (const znGeom::MeshTriangle& t : triangles) {
        if (t.a == t.b || t.b == t.c || t.c == t.a)
            continue;
        const znGeom::MeshVertex& p0 = points[t.a];
        const znGeom::MeshVertex& p1 = points[t.b];
        const znGeom::MeshVertex& p2 = points[t.c];
        const double ux = p1.x - p0.x, uy = p1.y - p0.y, uz = p1.z - p0.z;
        const double vx = p2.x - p0.x, vy = p2.y - p0.y, vz = p2.z - p0.z;
        const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        area2 += std::sqrt(nx * nx + ny * ny + nz * nz);
        volume6 += p0.x * nx + p0.y * ny + p0.z * nz;
    }
    return {area2 / 2.0, volume6 / 6.0};
}

struct SumCase {
    const char* name;
    int triangles;
    std::vector<int> dropped; // triangles given a repeated corner
};

const SumCase sumCases[] = {
    {"one", 1, {}},
    {"two", 2, {}},
    {"odd", 7, {}},
    {"dropped_first", 6, {0}},
    {"dropped_between_a_pair", 9, {3}},
    {"dropped_in_a_row", 10, {2, 3, 4}},
    {"dropped_last", 8, {7}},
};

class MeasureSumTest : public ::testing::TestWithParam<SumCase> {};

TEST_P(MeasureSumTest, AreaAndVolumeAreThePlainSumsInOrder) {
    const SumCase& c = GetParam();
    const stltest::Points points = scatteredPoints(c.triangles + 2);
    stltest::Triangles triangles;
    for (int t = 0; t < c.triangles; ++t)
        triangles.push_back({t, t + 1 + t % 2, t + 2 - t % 2});
    for (int t : c.dropped)
        triangles[t].c = triangles[t].a;
    const stlio::MeshMeasures stats = stlio::measureMesh(*stltest::makeMesh(points, triangles));
    const PlainSums expected = plainSums(points, triangles);
    EXPECT_EQ(stats.degenerateTriangles, static_cast<long long>(c.dropped.size()));
    EXPECT_EQ(stats.area, expected.area);
    // A mesh in several shells has its volume summed shell by shell instead.
    if (stats.shells.size() == 1) {
        EXPECT_EQ(stats.signedVolume, expected.signedVolume);
    }
}

INSTANTIATE_TEST_SUITE_P(Orders, MeasureSumTest, ::testing::ValuesIn(sumCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The box holds the vertices kept triangles use, and is empty (all zero, never infinite) when
// no triangle is kept.
struct BoxCase {
    const char* name;
    stltest::Points points;
    stltest::Triangles triangles;
    std::array<double, 3> lower, upper;
};

const BoxCase boxCases[] = {
    {"onlyDegenerate", {{1, 2, 3}, {4, 5, 6}}, {{0, 0, 1}}, {0, 0, 0}, {0, 0, 0}},
    {"unusedVertexLeftOut",
     {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {-50, 50, 50}},
     {{0, 1, 2}},
     {0, 0, 0},
     {1, 2, 0}},
    {"degenerateVertexLeftOut",
     {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {9, 9, 9}},
     {{0, 1, 2}, {3, 3, 0}},
     {0, 0, 0},
     {1, 2, 0}},
};

class BoxTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(BoxTest, HoldsTheUsedVertices) {
    const BoxCase& c = GetParam();
    const stlio::MeshMeasures stats = stlio::measureMesh(*stltest::makeMesh(c.points, c.triangles));
    EXPECT_EQ(stats.lower, c.lower);
    EXPECT_EQ(stats.upper, c.upper);
}

INSTANTIATE_TEST_SUITE_P(Meshes, BoxTest, ::testing::ValuesIn(boxCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
