#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include <znGeom/MeshMerge.h>

#include "mesh_builder.h"

using namespace stltest;

namespace {

bool finite(const znGeom::MeshVertex& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The rule written out as plainly as possible: each vertex against every kept one, in order.
struct Expected {
    Points points;
    Triangles triangles;
};

Expected bruteForceMerge(const Points& points, const Triangles& triangles, float tolerance) {
    const double tolerance2 = double(tolerance) * double(tolerance);
    Expected out;
    std::vector<int> index(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const znGeom::MeshVertex& p = points[i];
        int joined = -1;
        if (finite(p) && tolerance >= 0) {
            for (std::size_t k = 0; k < out.points.size() && joined < 0; ++k) {
                const znGeom::MeshVertex& q = out.points[k];
                const double dx = double(p.x) - q.x, dy = double(p.y) - q.y, dz = double(p.z) - q.z;
                if (finite(q) && dx * dx + dy * dy + dz * dz <= tolerance2)
                    joined = int(k);
            }
        }
        if (joined < 0) {
            joined = int(out.points.size());
            out.points.push_back(p);
        }
        index[i] = joined;
    }
    const int n = int(points.size());
    for (const znGeom::MeshTriangle& t : triangles) {
        if (t.a < 0 || t.a >= n || t.b < 0 || t.b >= n || t.c < 0 || t.c >= n)
            continue;
        const znGeom::MeshTriangle r{index[t.a], index[t.b], index[t.c]};
        if (r.a != r.b && r.b != r.c && r.a != r.c)
            out.triangles.push_back(r);
    }
    return out;
}

// Clusters of points a fraction of a tolerance to a few tolerances apart, exact repeats, signed
// zeros, points on multiples of the tolerance (cell faces) and the odd non-finite one.
Points clusteredPoints(std::mt19937& rng, float tolerance, int count) {
    std::uniform_real_distribution<float> box(-4.0f, 4.0f), unit(-1.0f, 1.0f), any(0.0f, 1.0f);
    const float spread = tolerance > 0 ? tolerance * 1.5f : 1e-3f;
    Points centres(12);
    for (auto& c : centres)
        c = {box(rng), box(rng), box(rng)};
    Points points;
    while (int(points.size()) < count) {
        const float pick = any(rng);
        if (pick < 0.15f && !points.empty()) {
            points.push_back(points[rng() % points.size()]);
        } else if (pick < 0.25f) {
            // On a lattice of the tolerance, shifted by a unit in the last place or not.
            const float step = tolerance > 0 ? tolerance : 1.0f;
            auto on = [&] {
                const float v = step * float(int(rng() % 9) - 4);
                const int shift = int(rng() % 3) - 1;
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
            std::mt19937 rng(seed);
            const Points points = clusteredPoints(rng, tolerance, 300);
            const Triangles triangles = randomTriangles(rng, 300, 200);
            const Expected expected = bruteForceMerge(points, triangles, tolerance);

            auto mesh = makeMesh(points, triangles);
            zn::list<znGeom::MeshPlacement> placements;
            znGeom::MeshMerge merge(*mesh, placements, tolerance);
            znUtil::Progress progress;
            merge.merge(progress);

            SCOPED_TRACE(testing::Message() << "seed " << seed << " tolerance " << tolerance);
            ASSERT_EQ(pointsOf(*mesh), expected.points);
            ASSERT_EQ(trianglesOf(*mesh), expected.triangles);
            EXPECT_EQ(merge.getMergedVertices(), int(points.size() - expected.points.size()));
            EXPECT_EQ(merge.getDroppedTriangles(),
                      int(triangles.size() - expected.triangles.size()));
        }
    }
}
