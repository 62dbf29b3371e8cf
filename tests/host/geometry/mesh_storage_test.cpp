#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include <znGeom/MeshAdjTris.h>
#include <znGeom/MeshArray.h>

#include "mesh_builder.h"

#if defined(__SANITIZE_ADDRESS__)
#define STORAGE_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define STORAGE_UNDER_ASAN 1
#endif
#endif

using namespace stltest;
using znGeom::CompactMesh;
using znGeom::MeshColour;
using znGeom::MeshNormal;
using znGeom::MeshUV;

namespace {

// The resident size of this process in kB, or -1.
long residentKb() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmRSS:", 6) == 0)
            std::sscanf(line + 6, "%ld", &kb);
    std::fclose(status);
    return kb;
}

} // namespace

TEST(MeshStorage, NewStorageIsZeroFilledAndAttributesAbsent) {
    zn::Reference<CompactMesh> mesh(new CompactMesh(4, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(pointsOf(*mesh), Points(4, {0, 0, 0}));
    EXPECT_FALSE(mesh->hasNormals());
    EXPECT_FALSE(mesh->hasUVs());
    EXPECT_FALSE(mesh->hasColours());
    EXPECT_EQ(mesh->getNormalsRaw(), nullptr);
    EXPECT_EQ(mesh->getNumTriangles(), 0);
    mesh->resizeTriangleArray(3);
    EXPECT_EQ(trianglesOf(*mesh), Triangles(3, {0, 0, 0}));
}

TEST(MeshStorage, ResizeKeepsContentZeroFillsGrowthAndCarriesAttributes) {
    const Points points = {{1, 2, 3}, {4, 5, 6}};
    const MeshNormal normals[] = {{0, 0, 1}, {0, 1, 0}};
    const MeshUV uvs[] = {{0.25f, 0.5f}, {0.75f, 1}};
    const MeshColour colours[] = {{1, 0, 0, 1}, {0, 1, 0, 0.5f}};
    auto mesh = makeMesh(points, {{0, 1, 1}, {1, 0, 0}}, normals, uvs, colours);

    mesh->resizeVertexArray(3);
    EXPECT_EQ(pointsOf(*mesh), (Points{{1, 2, 3}, {4, 5, 6}, {0, 0, 0}}));
    // Stops the test here if an attribute was lost, since the raw reads below would then go
    // through a null pointer.
    ASSERT_TRUE(mesh->hasNormals() && mesh->hasUVs() && mesh->hasColours());
    // Normals take three floats per vertex: index 5 is z of the old vertex 1, index 6 is x of the
    // added vertex 2.
    EXPECT_EQ(mesh->getNormalsRaw()[5], 0.0f);
    EXPECT_EQ(mesh->getNormalsRaw()[6], 0.0f);
    // Two floats per vertex: index 3 is the second coordinate of vertex 1, index 4 starts vertex
    // 2.
    EXPECT_EQ(mesh->getUVsRaw()[3], 1.0f);
    EXPECT_EQ(mesh->getUVsRaw()[4], 0.0f);
    // Four floats per vertex: index 7 is the last component of vertex 1, index 11 that of vertex
    // 2, so an added colour is zero throughout, not opaque.
    EXPECT_EQ(mesh->getColoursRaw()[7], 0.5f);
    EXPECT_EQ(mesh->getColoursRaw()[11], 0.0f);

    mesh->resizeVertexArray(1);
    EXPECT_EQ(pointsOf(*mesh), (Points{{1, 2, 3}}));

    mesh->resizeTriangleArray(3);
    // Corners still name vertex 1 although one vertex is left: resizing vertices neither checks
    // nor renumbers triangles.
    EXPECT_EQ(trianglesOf(*mesh), (Triangles{{0, 1, 1}, {1, 0, 0}, {0, 0, 0}}));
    mesh->resizeTriangleArray(1);
    EXPECT_EQ(trianglesOf(*mesh), (Triangles{{0, 1, 1}}));
}

TEST(MeshStorage, MoveVertexCarriesAttributes) {
    const MeshNormal normals[] = {{1, 0, 0}, {0, 1, 0}};
    const MeshUV uvs[] = {{1, 2}, {3, 4}};
    const MeshColour colours[] = {{1, 1, 1, 1}, {0.1f, 0.2f, 0.3f, 0.4f}};
    auto mesh = makeMesh({{1, 1, 1}, {2, 2, 2}}, {}, normals, uvs, colours);
    // The source comes first, then the destination: vertex 1 overwrites slot 0 along with its
    // normal, UV and colour.
    mesh->moveVertex(1, 0);
    EXPECT_EQ(pointsOf(*mesh)[0], (znGeom::MeshVertex{2, 2, 2}));
    EXPECT_EQ(mesh->getNormalsRaw()[1], 1.0f);
    EXPECT_EQ(mesh->getUVsRaw()[0], 3.0f);
    EXPECT_EQ(mesh->getColoursRaw()[3], 0.4f);
}

// A copy holds its own items, and assignment of a longer array onto a shorter one takes all of
// them, whichever way it goes.
TEST(MeshStorage, CopiesAndAssignmentsTakeEveryItem) {
    znGeom::MeshArray<int> three;
    three.resize(3);
    three[0] = 7;
    three[1] = 8;
    three[2] = 9;
    const std::vector<int> want{7, 8, 9};
    const auto items = [](const znGeom::MeshArray<int>& a) {
        return std::vector<int>(a.begin(), a.end());
    };
    znGeom::MeshArray<int> copied(three);
    copied[0] = 1;
    EXPECT_EQ(items(three), want) << "the copy shares the original's storage";
    znGeom::MeshArray<int> copyAssigned;
    copyAssigned.resize(1);
    copyAssigned = three;
    EXPECT_EQ(items(copyAssigned), want);
    znGeom::MeshArray<int> moveAssigned;
    moveAssigned.resize(1);
    znGeom::MeshArray<int> moved(three);
    moveAssigned = std::move(moved);
    EXPECT_EQ(items(moveAssigned), want);
}

TEST(MeshStorage, NegativeCountsThrowLengthError) {
    EXPECT_THROW(CompactMesh(-1, nullptr, nullptr, nullptr, nullptr), std::length_error);
    CompactMesh mesh(2, nullptr, nullptr, nullptr, nullptr);
    EXPECT_THROW(mesh.resizeVertexArray(-1), std::length_error);
    EXPECT_THROW(mesh.resizeTriangleArray(-1), std::length_error);
    // A refused resize leaves the count as it was.
    EXPECT_EQ(mesh.getNumVertices(), 2);
}

// Small and large arrays (the C heap serves large ones as mappings of their own): both must read
// as zero where new, and regrowing after a shrink must not bring back the old content, for the
// mesh's arrays and the adjacency table's alike.
class FreshStorage : public ::testing::TestWithParam<int> {};

TEST_P(FreshStorage, ReadsZeroWhenNewAndAfterShrinkAndRegrow) {
    const int n = GetParam();
    CompactMesh mesh(n, nullptr, nullptr, nullptr, nullptr);
    mesh.resizeTriangleArray(n);
    const auto allZero = [](const auto* items, std::size_t count, std::size_t from = 0) {
        for (std::size_t i = from; i < count; ++i)
            if (items[i] != 0)
                return false;
        return true;
    };
    const auto count = static_cast<std::size_t>(n);
    EXPECT_TRUE(allZero(mesh.getVerticesRaw(), 3 * count));
    EXPECT_TRUE(allZero(mesh.getTrianglesRaw(), 3 * count));

    std::fill_n(mesh.getVerticesRaw(), 3 * count, 7.0f);
    std::fill_n(mesh.getTrianglesRaw(), 3 * count, 7);
    mesh.resizeVertexArray(1);
    mesh.resizeTriangleArray(1);
    mesh.resizeVertexArray(n);
    mesh.resizeTriangleArray(n);
    EXPECT_EQ(mesh.getVerticesRaw()[2], 7.0f);
    EXPECT_EQ(mesh.getTrianglesRaw()[2], 7);
    EXPECT_TRUE(allZero(mesh.getVerticesRaw(), 3 * count, 3));
    EXPECT_TRUE(allZero(mesh.getTrianglesRaw(), 3 * count, 3));

    mesh.resizeVertexArray(2 * n); // grows past the first size, the content moved
    EXPECT_EQ(mesh.getVerticesRaw()[0], 7.0f);
    EXPECT_TRUE(allZero(mesh.getVerticesRaw(), 6 * count, 3));

    znGeom::MeshAdjTris table;
    table.offsets.resize(count);
    std::fill_n(table.offsets.data(), count, 7);
    table.offsets.resize(1);
    table.offsets.resize(count);
    EXPECT_EQ(table.offsets[0], 7);
    EXPECT_TRUE(allZero(table.offsets.data(), count, 1));
}

// A large array shrunk to part of itself gives the pages beyond back: what it keeps must survive
// to the last item, and what it grows back into must read as zero.
TEST(MeshStorage, ShrinkingALargeArrayKeepsItsFirstItems) {
    constexpr std::size_t n = 1000000, kept = 400001; // kept ends inside a page
    CompactMesh mesh(0, nullptr, nullptr, nullptr, nullptr);
    mesh.resizeTriangleArray(static_cast<int>(n));
    int* corners = mesh.getTrianglesRaw();
    // Each corner holds its own index, so an item lost or shifted shows up, not just one cleared.
    for (std::size_t i = 0; i < 3 * n; ++i)
        corners[i] = static_cast<int>(i);
    mesh.resizeTriangleArray(static_cast<int>(kept));
    mesh.resizeTriangleArray(static_cast<int>(kept + 1000));
    corners = mesh.getTrianglesRaw();
    // Mismatches are summed and checked once, so a failure gives one number instead of over a
    // million messages.
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < 3 * (kept + 1000); ++i)
        wrong += corners[i] != (i < 3 * kept ? static_cast<int>(i) : 0);
    EXPECT_EQ(wrong, 0u);
}

// The memory of an array freed, or of the part of it a shrink gives up, goes back to the system
// at once: nothing is held for later arrays. (A sanitizer's allocator keeps freed blocks in
// quarantine, so there the figures say nothing.)
TEST(MeshStorage, MemoryNoLongerUsedGoesBackToTheSystem) {
#if STORAGE_UNDER_ASAN
    GTEST_SKIP() << "the sanitizer's allocator holds freed blocks back on purpose";
#endif
    constexpr std::size_t n = std::size_t(16) << 20; // 64 MiB of floats
    constexpr long slackKb = 8 << 10;
    const struct {
        const char* name;
        std::size_t kept;
    } cases[] = {{"freed", 0}, {"shrunk to a sixth", n / 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const long before = residentKb();
        {
            znGeom::MeshArray<float> array;
            array.resize(n);
            std::fill_n(array.data(), n, 1.0f);
            ASSERT_GT(residentKb(), before + 60 * 1024) << "the array was not made resident";
            array.resize(c.kept);
            EXPECT_LT(residentKb(), before + long(c.kept * sizeof(float) / 1024) + slackKb);
        }
        EXPECT_LT(residentKb(), before + slackKb);
    }
}

#if STORAGE_UNDER_ASAN
// A large array's block is the heap's again once freed, so a use after free is reported.
TEST(MeshStorage, UseOfAFreedLargeArrayIsSeenByTheSanitizer) {
    EXPECT_DEATH(
        {
            auto* array = new znGeom::MeshArray<int>;
            array->resize(std::size_t(4) << 20);
            int* items = array->data();
            delete array;
            static_cast<volatile int*>(items)[1000] = 1;
        },
        "heap-use-after-free");
}
#endif

INSTANTIATE_TEST_SUITE_P(MeshStorage, FreshStorage, ::testing::Values(4, 300000),
                         [](const auto& info) { return info.param < 1000 ? "Small" : "Large"; });
