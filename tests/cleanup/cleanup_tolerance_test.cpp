// The tolerance that reaches the vertex merge: the importer's field, unchanged.

#include <gtest/gtest.h>

#include "import_fixtures.h"
#include "mesh_builder.h"

namespace {

using stltest::ExposedImport;
using stltest::makeMesh;
using znModelDefn::velmo_options;

// Two triangles as soup: one pair of corners coincides exactly, another lies 1e-3 apart.
zn::Reference<znGeom::CompactMesh> nearPairMesh() {
    return makeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1.001f, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                    {{0, 1, 2}, {3, 4, 5}});
}

struct ToleranceCase {
    const char* name;
    bool set;        // false: the importer's default
    float tolerance; // given to setTolerance
    int vertices;    // after the merge
};

class CleanupTolerance : public ::testing::TestWithParam<ToleranceCase> {};

TEST_P(CleanupTolerance, MergesWithTheImportersTolerance) {
    const ToleranceCase& c = GetParam();
    ExposedImport importer;
    if (c.set)
        importer.setTolerance(c.tolerance);
    importer.mesh = nearPairMesh();

    importer.mergeSTLData();

    EXPECT_EQ(importer.mesh->getNumVertices(), c.vertices);
    EXPECT_EQ(importer.mesh->getNumTriangles(), 2);
}

// A negative tolerance merges nothing in the host: it reaches the merge unclamped.
INSTANTIATE_TEST_SUITE_P(Table, CleanupTolerance,
                         ::testing::Values(ToleranceCase{"DefaultKeepsTheNearPair", false, 0, 5},
                                           ToleranceCase{"WideMergesTheNearPair", true, 1e-2f, 4},
                                           ToleranceCase{"ZeroMergesExactOnly", true, 0.0f, 5},
                                           ToleranceCase{"NegativeMergesNothing", true, -1.0f, 6}),
                         [](const ::testing::TestParamInfo<ToleranceCase>& info) {
                             return info.param.name;
                         });

// The option group's tolerance reaches the merge only through mergeVerticesTolerance().
TEST(CleanupToleranceRecord, ReachesTheMergeOnlyWhenFetched) {
    stltest::StlOptions group(velmo_options{true, 1e-2f, true});

    ExposedImport plain;
    plain.mesh = nearPairMesh();
    plain.mergeSTLData();
    EXPECT_EQ(plain.mesh->getNumVertices(), 5);

    ExposedImport fetched;
    EXPECT_EQ(fetched.mergeVerticesTolerance(), 1e-2f);
    fetched.mesh = nearPairMesh();
    fetched.mergeSTLData();
    EXPECT_EQ(fetched.mesh->getNumVertices(), 4);
}

} // namespace
