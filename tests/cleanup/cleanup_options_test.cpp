// Which clean-up the importer's two options select, seen in the mesh it leaves.

#include <optional>

#include <gtest/gtest.h>

#include "import_fixtures.h"
#include "mesh_builder.h"

namespace {

using stltest::ExposedImport;
using stltest::makeMesh;
using znModelDefn::velmo_options;

// Two triangles sharing an edge, the first repeated with its corners rotated, all as soup, and
// one vertex that no triangle uses: 10 vertices at 5 distinct places, 3 triangles.
zn::Reference<znGeom::CompactMesh> soupWithDuplicate() {
    return makeMesh({{0, 0, 0},
                     {1, 0, 0},
                     {0, 1, 0}, // first
                     {1, 0, 0},
                     {1, 1, 0},
                     {0, 1, 0}, // second
                     {1, 0, 0},
                     {0, 1, 0},
                     {0, 0, 0},  // the first again
                     {5, 5, 5}}, // unused
                    {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}});
}

struct OptionCase {
    const char* name;
    std::optional<velmo_options> options; // none: the host has no "stl" group
    int vertices;
    int triangles;
};

class CleanupOptions : public ::testing::TestWithParam<OptionCase> {};

TEST_P(CleanupOptions, LeavesTheMeshTheOptionsAskFor) {
    const OptionCase& c = GetParam();
    std::optional<stltest::StlOptions> group;
    if (c.options)
        group.emplace(*c.options);

    ExposedImport importer;
    zn::Reference<znGeom::CompactMesh> mesh = soupWithDuplicate();
    importer.mesh = mesh;
    importer.vertexCount = 9;
    importer.triangleCount = 3;

    importer.mergeSTLData();

    EXPECT_EQ(importer.mesh.get(), mesh.get()) << "cleaned in place, never replaced";
    EXPECT_EQ(mesh->getNumVertices(), c.vertices);
    EXPECT_EQ(mesh->getNumTriangles(), c.triangles);
    EXPECT_EQ(importer.vertexCount, 9) << "the counts of the reading stay";
    EXPECT_EQ(importer.triangleCount, 3);
}

// Merging keeps the unused vertex and joins the rest into 4; only compaction drops the unused
// vertex; duplicate removal runs only after a merge.
INSTANTIATE_TEST_SUITE_P(
    Table, CleanupOptions,
    ::testing::Values(
        OptionCase{"NoGroupMergesAndDropsDuplicates", std::nullopt, 5, 2},
        OptionCase{"MergeAndDropDuplicates", velmo_options{true, 1.0e-5f, true}, 5, 2},
        OptionCase{"MergeOnlyKeepsDuplicates", velmo_options{true, 1.0e-5f, false}, 5, 3},
        OptionCase{"NoMergeOnlyCompacts", velmo_options{false, 1.0e-5f, true}, 9, 3},
        OptionCase{"NeitherOnlyCompacts", velmo_options{false, 1.0e-5f, false}, 9, 3}),
    [](const ::testing::TestParamInfo<OptionCase>& info) { return info.param.name; });

// A record changed after the importer was made decides the next clean-up.
TEST(CleanupOptionsRecord, IsReadAtTheCleanUp) {
    stltest::StlOptions group(velmo_options{true, 1.0e-5f, true});
    ExposedImport importer;
    group.record->wantMergeVertices = false;

    importer.mesh = soupWithDuplicate();
    importer.mergeSTLData();

    EXPECT_EQ(importer.mesh->getNumVertices(), 9);
    EXPECT_EQ(importer.mesh->getNumTriangles(), 3);
}

} // namespace
