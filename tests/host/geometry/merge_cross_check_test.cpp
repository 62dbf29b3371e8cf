/*
 * Runs MeshMerge and a brute-force merge on the same random meshes and requires identical kept
 * vertices, renumbered triangles and removal counts. For each seed and tolerance, one generator
 * supplies first the points, then the triangles; the oracle works from those arrays, while the
 * mesh built from them is merged in place. Results are compared in order, so keeping the right
 * vertices in another order also fails.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include <znGeom/MeshMerge.h>
#include <znGeom/StandInExtension.h>

#include "merge_oracle.h"
#include "mesh_builder.h"

using namespace stltest;

namespace {

// The brute-force merge's result as the mesh must hold it.
struct Expected {
    Points points;
    Triangles triangles;
};

Expected bruteForceMerge(const Points& points, const Triangles& triangles, float tolerance) {
    // The casts rely on a vertex being three packed floats and a triangle three packed ints.
    const stltest::MergeOracle oracle = stltest::bruteForceMerge(
        reinterpret_cast<const float*>(points.data()), int(points.size()),
        reinterpret_cast<const int*>(triangles.data()), int(triangles.size()), tolerance);
    Expected out;
    // The order of the kept list becomes the new vertex numbering that the oracle's triangles
    // refer to.
    for (const int v : oracle.kept)
        out.points.push_back(points[std::size_t(v)]);
    for (std::size_t i = 0; i < oracle.triangles.size(); i += 3)
        out.triangles.push_back(
            {oracle.triangles[i], oracle.triangles[i + 1], oracle.triangles[i + 2]});
    return out;
}

// Clusters of points a fraction of a tolerance to a few tolerances apart, exact repeats, signed
// zeros, points on multiples of the tolerance (cell faces) and the odd non-finite one.
Points clusteredPoints(std::mt19937& rng, float tolerance, int count) {
    std::uniform_real_distribution<float> box(-4.0f, 4.0f), unit(-1.0f, 1.0f), any(0.0f, 1.0f);
    // With tolerance 0.05 the spread is 0.075, so two points of one cluster differ by up to 0.15,
    // three tolerances, on each axis.
    const float spread = tolerance > 0 ? tolerance * 1.5f : 1e-3f;
    Points centres(12);
    for (auto& c : centres)
        c = {box(rng), box(rng), box(rng)};
    Points points;
    while (int(points.size()) < count) {
        // One draw picks the kind by cumulative thresholds: about 15% repeats, 10% lattice, 2%
        // zeros, 1% non-finite, the rest cluster points. While there is no point to repeat, a draw
        // below 0.15 falls through to the lattice, avoiding a remainder by zero.
        const float pick = any(rng);
        if (pick < 0.15f && !points.empty()) {
            points.push_back(points[rng() % points.size()]);
        } else if (pick < 0.25f) {
            // On a lattice of the tolerance, shifted by a unit in the last place or not.
            const float step = tolerance > 0 ? tolerance : 1.0f;
            auto on = [&] {
                const float v = step * float(int(rng() % 9) - 4);
                const int shift = int(rng() % 3) - 1;
                // The huge target only sets the direction: the value moves by one float step up or
                // down.
                return shift == 0 ? v : std::nextafter(v, shift * 1e30f);
            };
            points.push_back({on(), on(), on()});
        } else if (pick < 0.27f) {
            points.push_back({-0.0f, 0.0f, pick < 0.26f ? -0.0f : 0.0f});
        } else if (pick < 0.28f) {
            const float odd = pick < 0.275f ? std::numeric_limits<float>::quiet_NaN()
                                            : -std::numeric_limits<float>::infinity();
            points.push_back({0.0f, odd, 1.0f});
        } else {
            const znGeom::MeshVertex& c = centres[rng() % centres.size()];
            points.push_back(
                {c.x + spread * unit(rng), c.y + spread * unit(rng), c.z + spread * unit(rng)});
        }
    }
    return points;
}

// With 300 vertices the indices run from -2 to 301, so 4 of the 304 values are invalid.
Triangles randomTriangles(std::mt19937& rng, int numVertices, int count) {
    // A few indices fall outside the mesh on either side.
    std::uniform_int_distribution<int> index(-2, numVertices + 1);
    Triangles triangles(count);
    for (auto& t : triangles)
        t = {index(rng), index(rng), index(rng)};
    return triangles;
}

} // namespace

TEST(MergeCrossCheck, MatchesBruteForceOnRandomClusters) {
    const float tolerances[] = {0.0f, 1e-6f, 1e-3f, 0.05f, 0.7f, 3.0f, -1.0f};
    for (unsigned seed = 1; seed <= 40; ++seed) {
        for (float tolerance : tolerances) {
            // Seeding afresh for every tolerance lets the traced seed and tolerance reproduce a
            // failing mesh on their own.
            std::mt19937 rng(seed);
            const Points points = clusteredPoints(rng, tolerance, 300);
            const Triangles triangles = randomTriangles(rng, 300, 200);
            const Expected expected = bruteForceMerge(points, triangles, tolerance);

            auto mesh = makeMesh(points, triangles);
            zn::list<znGeom::MeshPlacement> placements;
            znGeom::MeshMerge merge(*mesh, placements, tolerance);
            znUtil::Progress progress;
            znGeom::resetMeshAlgorithmStats();
            merge.merge(progress);

            SCOPED_TRACE(testing::Message() << "seed " << seed << " tolerance " << tolerance);
            ASSERT_EQ(pointsOf(*mesh), expected.points);
            ASSERT_EQ(trianglesOf(*mesh), expected.triangles);
            const znGeom::MeshAlgorithmStats& stats = znGeom::meshAlgorithmStats();
            EXPECT_EQ(stats.verticesMerged, int(points.size() - expected.points.size()));
            // This count covers triangles with an index outside the mesh as well as collapsed
            // ones.
            EXPECT_EQ(stats.degenerateRemoved, int(triangles.size() - expected.triangles.size()));
        }
    }
}
