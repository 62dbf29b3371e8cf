// The report page's view of a part (PartView.h): within its bounds however large the mesh, its
// shown triangles the mesh's own where they fit, the shells that face the wrong way last, the
// corners that are not finite and the collapsed triangles left out, the defect edges counted in
// full and shown up to their bound.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "PartView.h"
#include "ShellNesting.h"
#include "mesh_builder.h"

namespace {

// A unit cube's corners (offset by `at`) and its triangles counterclockwise seen from outside,
// or clockwise where `inward`.
void addCube(stltest::Points& points, stltest::Triangles& triangles, float at, bool inward) {
    // Taken before the corners are pushed, so that several solids can share the two lists and each
    // still indexes its own points.
    const int first = static_cast<int>(points.size());
    // The bits of i choose the corner, x highest and z lowest: 5 is binary 101, so x 1, y 0, z 1.
    // Only x is shifted by `at`.
    for (int i = 0; i < 8; ++i)
        points.push_back({at + static_cast<float>(i >> 2), static_cast<float>((i >> 1) & 1),
                          static_cast<float>(i & 1)});
    // The index order sets the facing: {0, 3, 2} on the side at x 0 has its normal along -x, away
    // from the cube.
    const int faces[12][3] = {{0, 3, 2}, {0, 1, 3}, {4, 7, 5}, {4, 6, 7}, {0, 5, 1}, {0, 4, 5},
                              {2, 7, 6}, {2, 3, 7}, {0, 6, 4}, {0, 2, 6}, {1, 7, 3}, {1, 5, 7}};
    // Swapping the last two corners reverses the winding while the surface and its shared edges
    // stay the same, so an inward cube is still closed.
    for (const auto& f : faces)
        triangles.push_back(inward
                                ? znGeom::MeshTriangle{first + f[0], first + f[2], first + f[1]}
                                : znGeom::MeshTriangle{first + f[0], first + f[1], first + f[2]});
}

// A closed UV sphere of radius 10 facing outwards: 2 * segments * (rings - 1) triangles.
void addSphere(stltest::Points& points, stltest::Triangles& triangles, int rings, int segments) {
    const double pi = std::acos(-1.0);
    const int first = static_cast<int>(points.size());
    points.push_back({0, 0, 10});
    // The poles are single vertices of their own, so rings run from 1 to rings - 1; a ring at r =
    // 0 would put `segments` coincident points there.
    for (int r = 1; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const double theta = pi * r / rings, phi = 2 * pi * s / segments;
            points.push_back({static_cast<float>(10 * std::sin(theta) * std::cos(phi)),
                              static_cast<float>(10 * std::sin(theta) * std::sin(phi)),
                              static_cast<float>(10 * std::cos(theta))});
        }
    points.push_back({0, 0, -10});
    // The remainder wraps the column after the last onto the first, so the seam shares its
    // vertices and the sphere is closed: with 16 segments, at(1, 16) is at(1, 0).
    const auto at = [&](int r, int s) { return first + 1 + (r - 1) * segments + s % segments; };
    const int south = static_cast<int>(points.size()) - 1;
    for (int s = 0; s < segments; ++s) {
        triangles.push_back({first, at(1, s), at(1, s + 1)});
        // The columns run the other way round than at the north pole, which keeps the southern cap
        // facing outwards too.
        triangles.push_back({south, at(rings - 1, s + 1), at(rings - 1, s)});
    }
    // Stops one ring early because each band reaches down to r + 1; the last ring is joined to the
    // south pole above.
    for (int r = 1; r < rings - 1; ++r)
        for (int s = 0; s < segments; ++s) {
            triangles.push_back({at(r, s), at(r + 1, s), at(r + 1, s + 1)});
            triangles.push_back({at(r, s), at(r + 1, s + 1), at(r, s + 1)});
        }
}

stlio::PartView viewOf(const stltest::Points& points, const stltest::Triangles& triangles,
                       stlio::ViewBounds bounds) {
    const auto mesh = stltest::makeMesh(points, triangles);
    std::vector<std::uint32_t> shellOf;
    // Must come before viewPart, which takes both the measures and the shell numbers filled in
    // here.
    const stlio::MeshMeasures measures = stlio::measureNestedMesh(*mesh, shellOf);
    return stlio::viewPart(*mesh, measures, shellOf, bounds);
}

// The third bound is the picture's side; at 0 the thumbnail stays empty, as the last test checks.
stlio::ViewBounds noPicture(std::size_t triangles = 20000, std::size_t edges = 20000) {
    return {triangles, edges, 0};
}

// Every index names a shown vertex.
void expectIndicesInside(const stlio::PartView& view) {
    // Positions are held flat, three numbers to a vertex.
    const std::size_t vertices = view.positions.size() / 3;
    EXPECT_TRUE(std::all_of(view.triangles.begin(), view.triangles.end(),
                            [&](std::uint32_t v) { return v < vertices; }));
}

TEST(PartView, ALargeMeshIsClusteredWithinItsBoundAndKeepsItsCount) {
    stltest::Points points;
    stltest::Triangles triangles;
    addSphere(points, triangles, 120, 120);
    // 2 * 120 * 119 = 28560 triangles, above the largest bound tried, so none of the three views
    // can show the mesh whole.
    const long long whole = static_cast<long long>(triangles.size());
    for (const std::size_t bound : {200u, 2000u, 20000u}) {
        SCOPED_TRACE(bound);
        const stlio::PartView view = viewOf(points, triangles, noPicture(bound));
        EXPECT_EQ(view.meshTriangles, whole);
        EXPECT_LE(view.shownTriangles(), bound);
        // The finest grid that keeps the bound: not far below it.
        EXPECT_GE(view.shownTriangles(), bound / 8);
        EXPECT_TRUE(view.reduced());
        expectIndicesInside(view);
        // The box remains that of the mesh, from pole to pole, even at the coarsest clustering.
        EXPECT_NEAR(view.lower[2], -10.0f, 1e-4);
        EXPECT_NEAR(view.upper[2], 10.0f, 1e-4);
    }
}

TEST(PartView, AMeshWithinTheBoundIsShownWholeAtSixteenBits) {
    stltest::Points points;
    stltest::Triangles triangles;
    addSphere(points, triangles, 12, 16);
    const stlio::PartView view = viewOf(points, triangles, noPicture());
    ASSERT_EQ(view.shownTriangles(), triangles.size());
    EXPECT_FALSE(view.reduced());
    // No vertex is dropped, nor repeated for the triangles that share it.
    ASSERT_EQ(view.positions.size(), 3 * points.size());
    // Corner by corner, the quantised positions are the mesh's within a step of the box.
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        const int corners[3] = {triangles[t].a, triangles[t].b, triangles[t].c};
        for (int k = 0; k < 3; ++k) {
            // Compared through the indices of both sides, so the view may number its vertices
            // differently, but its triangles and their corners must keep the mesh's order.
            const znGeom::MeshVertex& p = points[static_cast<std::size_t>(corners[k])];
            const float xyz[3] = {p.x, p.y, p.z};
            for (int a = 0; a < 3; ++a) {
                // The box is divided into 65535 steps on each axis, 0 being its lower side and
                // 65535 its upper: 20 / 65535, about 0.0003, for this sphere.
                const float step = (view.upper[a] - view.lower[a]) / 65535.0f;
                const float shown =
                    view.lower[a] +
                    static_cast<float>(view.positions[3 * view.triangles[3 * t + k] +
                                                      static_cast<std::size_t>(a)]) *
                        step;
                EXPECT_NEAR(shown, xyz[a], step) << "triangle " << t << " corner " << k;
            }
        }
    }
}

TEST(PartView, ShellsFacingTheWrongWayComeLast) {
    stltest::Points points;
    stltest::Triangles triangles;
    // The inward cube goes in first, so the view has to reorder the triangles to pass.
    addCube(points, triangles, 5, true);
    addCube(points, triangles, 0, false);
    const stlio::PartView view = viewOf(points, triangles, noPicture());
    ASSERT_EQ(view.shownTriangles(), 24u);
    // Counted in triangles, hence the factor of 3 where it is used as a start among the indices
    // below.
    EXPECT_EQ(view.turnedFrom, 12u);
    // The turned ones are the inward cube's, at x 5 .. 6: all their corners beyond x 4.
    const float step = (view.upper[0] - view.lower[0]) / 65535.0f;
    // Reads only the x of each corner. The outward cube ends at x 1 and the inward one begins at
    // 5, so a limit of 4 separates them.
    for (std::size_t i = 3 * view.turnedFrom; i < view.triangles.size(); ++i)
        EXPECT_GT(view.lower[0] + static_cast<float>(view.positions[3 * view.triangles[i]]) * step,
                  4.0f);
}

TEST(PartView, CornersNotFiniteAndCollapsedTrianglesAreLeftOut) {
    stltest::Points points;
    stltest::Triangles triangles;
    addCube(points, triangles, 0, false);
    // The cube holds indices 0 to 7, so this corner is 8 and the infinite one 9.
    points.push_back({std::numeric_limits<float>::quiet_NaN(), 0, 0});
    points.push_back({0, std::numeric_limits<float>::infinity(), 0});
    triangles.push_back({0, 8, 1});
    triangles.push_back({0, 9, 1});
    // Finite, but with a repeated corner, so it has no area.
    triangles.push_back({2, 2, 3});
    const stlio::PartView view = viewOf(points, triangles, noPicture());
    EXPECT_EQ(view.shownTriangles(), 12u);
    for (int a = 0; a < 3; ++a) {
        // Exactly the cube's own box: the corners left out must not stretch it, or the quantised
        // positions would lose their scale.
        EXPECT_EQ(view.lower[a], 0.0f);
        EXPECT_EQ(view.upper[a], 1.0f);
    }
    expectIndicesInside(view);
}

TEST(PartView, DefectEdgesAreCountedInFullAndShownUpToTheirBound) {
    stltest::Points points;
    stltest::Triangles triangles;
    addCube(points, triangles, 0, false);
    // {0, 3, 2} goes, leaving each of its sides 0-3, 3-2 and 2-0 with a single triangle.
    triangles.erase(triangles.begin()); // three open edges
    const stlio::PartView all = viewOf(points, triangles, noPicture());
    EXPECT_EQ(all.meshEdges[0], 3);
    // Six numbers are stored for each edge shown, so three edges give 18.
    EXPECT_EQ(all.edges[0].size(), 3u * 6);
    EXPECT_EQ(all.meshEdges[1], 0);
    EXPECT_EQ(all.meshEdges[2], 0);
    // Room for two edges of the three: the count stays 3 while the list stops at 12 numbers.
    const stlio::PartView bounded = viewOf(points, triangles, noPicture(20000, 2));
    EXPECT_EQ(bounded.meshEdges[0], 3);
    EXPECT_EQ(bounded.edges[0].size(), 2u * 6);
    // The 11 triangles all fit, so leaving out an edge is enough to make the view reduced.
    EXPECT_TRUE(bounded.reduced());
}

TEST(PartView, ThePictureIsASquarePngOfTheBoundsSide) {
    stltest::Points points;
    stltest::Triangles triangles;
    addCube(points, triangles, 0, false);
    const stlio::PartView view = viewOf(points, triangles, {20000, 20000, 48});
    // The height read below ends at byte 23, so a shorter thumbnail must stop the test here.
    ASSERT_GT(view.thumbnail.size(), 24u);
    EXPECT_EQ(view.thumbnail.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // PNG stores its numbers with the highest byte first. The cast to unsigned char keeps a byte
    // above 127 from being sign-extended over the bytes already gathered.
    const auto be32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < 4; ++i)
            v = v << 8 | static_cast<unsigned char>(view.thumbnail[at + i]);
        return v;
    };
    // The signature takes 8 bytes and the length and name of IHDR 8 more, so the width starts at
    // 16 and the height at 20.
    EXPECT_EQ(be32(16), 48u);
    EXPECT_EQ(be32(20), 48u);
    EXPECT_TRUE(viewOf(points, triangles, noPicture()).thumbnail.empty());
}

} // namespace
