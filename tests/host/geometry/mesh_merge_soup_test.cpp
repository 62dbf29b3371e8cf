// A soup (triangle t made of vertices 3t, 3t+1, 3t+2, every vertex used) is merged without its
// triangle array held during the search; these tests hold that path to the general one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include <znGeom/MeshMerge.h>

#include "RenumberTriangles.h"
#include "mesh_builder.h"
#include "run_merge.h"

using namespace stltest;
using znGeom::CompactMesh;
using znGeom::MeshMerge;

namespace {

// A strip of `count` soup triangles whose corners meet their neighbours', some nudged within the
// tolerance, every seventh one collapsing to an edge under it and every eleventh a repeat.
Points stripSoup(int count) {
    Points points;
    for (int t = 0; t < count; ++t) {
        const float x = static_cast<float>(t % 11 == 10 ? t - 1 : t);
        const float top = t % 7 == 3 ? 1e-6f : 1.0f;
        points.push_back({x, 0, 0});
        points.push_back({x + 1, t % 3 == 0 ? 2e-6f : 0.0f, 0});
        points.push_back({x, top, 0});
    }
    return points;
}

Triangles soupTriangles(int count) {
    Triangles triangles;
    for (int t = 0; t < count; ++t)
        triangles.push_back({3 * t, 3 * t + 1, 3 * t + 2});
    return triangles;
}

struct Throwing {};

} // namespace

TEST(MeshMergeSoup, GivesWhatTheGeneralPathGives) {
    // One unused vertex at the end takes the mesh off the soup path and, being kept last, leaves
    // the rest of the result as it was.
    for (const int count : {1, 40, 70000}) {
        const Points points = stripSoup(count);
        Points withSpare = points;
        withSpare.push_back({-50, -50, -50});
        auto soup = makeMesh(points, soupTriangles(count));
        auto general = makeMesh(withSpare, soupTriangles(count));
        const Merged soupResult = runMerge(*soup, 1e-5f);
        const Merged generalResult = runMerge(*general, 1e-5f);

        Points expectedPoints = pointsOf(*general);
        ASSERT_EQ(expectedPoints.back(), withSpare.back());
        expectedPoints.pop_back();
        EXPECT_EQ(pointsOf(*soup), expectedPoints) << count;
        EXPECT_EQ(trianglesOf(*soup), trianglesOf(*general)) << count;
        EXPECT_EQ(soupResult.mergedVertices, generalResult.mergedVertices) << count;
        EXPECT_EQ(soupResult.droppedTriangles, generalResult.droppedTriangles) << count;
        if (count > 1) {
            EXPECT_GT(soupResult.droppedTriangles, 0) << count;
        }
    }
}

TEST(MeshMergeSoup, ThrowingProgressLeavesTheMeshAsTheGeneralPathWould) {
    // The handler throws at the first report at or past `at`: during the search (0), as the
    // triangles start (the vertex count) and one step into them. The general path rewrites the
    // kept triangles among those passed at the front of the array and leaves the rest untouched.
    constexpr int count = 70000;
    const Points points = stripSoup(count);
    auto whole = makeMesh(points, soupTriangles(count));
    runMerge(*whole, 1e-5f);

    for (const long long at : {0LL, 3LL * count, 3LL * count + 65536}) {
        long long reached = -1;
        znUtil::Progress::setHandler([&](const char*, long long done, long long) {
            if (done >= at && reached < 0) {
                reached = done;
                throw Throwing{};
            }
        });
        auto mesh = makeMesh(points, soupTriangles(count));
        EXPECT_THROW(runMerge(*mesh, 1e-5f), Throwing) << at;
        znUtil::Progress::setHandler({});
        ASSERT_EQ(reached, at);

        // A vertex joins only earlier ones, so the soup's first `passed` triangles merged alone
        // are the kept ones among them, numbered as in the whole.
        const int passed = static_cast<int>(std::max(0LL, at - 3LL * count));
        Triangles expected = soupTriangles(count);
        if (passed > 0) {
            auto prefix = makeMesh(Points(points.begin(), points.begin() + 3 * passed),
                                   soupTriangles(passed));
            runMerge(*prefix, 1e-5f);
            const Triangles front = trianglesOf(*prefix);
            ASSERT_LT(front.size(), static_cast<std::size_t>(passed));
            std::copy(front.begin(), front.end(), expected.begin());
        }
        EXPECT_EQ(trianglesOf(*mesh), expected) << at;
        EXPECT_EQ(pointsOf(*mesh), at == 0 ? points : pointsOf(*whole)) << at;
    }
}

// The soup test reads the indices several at a time: one index out of place, wherever it lies
// (inside a group or in the last ones after them), must make the mesh a general one.
TEST(MeshMergeSoup, AnyIndexOutOfPlaceMakesAMeshGeneral) {
    for (const int count : {1, 2, 3, 5, 7}) {
        const int corners = 3 * count;
        std::vector<int> triangles(static_cast<std::size_t>(corners));
        for (int k = 0; k < corners; ++k)
            triangles[static_cast<std::size_t>(k)] = k;
        EXPECT_TRUE(znGeom::detail::isIdentitySoup(triangles.data(), count, corners)) << count;
        EXPECT_FALSE(znGeom::detail::isIdentitySoup(triangles.data(), count, corners + 1));
        for (int k = 0; k < corners; ++k) {
            auto& index = triangles[static_cast<std::size_t>(k)];
            for (const int wrong : {k + 1, k - 1, k ^ (1 << 30)}) {
                index = wrong;
                EXPECT_FALSE(znGeom::detail::isIdentitySoup(triangles.data(), count, corners))
                    << count << " triangles, index " << k << " = " << wrong;
            }
            index = k;
        }
    }
}
