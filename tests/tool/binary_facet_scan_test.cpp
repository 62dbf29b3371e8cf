// The tool's own pass over a binary file's records: which normals count as zero and which
// facets have two corners written equal, compared as floats (so -0 equals 0 and NaN equals
// nothing), wherever the facet lies in the file.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "FileFacts.h"
#include "import_fixtures.h"

namespace {

using stltest::Facet;
using stltest::Vec3;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float tiny = std::numeric_limits<float>::denorm_min();

struct ScanCase {
    const char* name;
    Facet facet;
    long long zeroNormals;
    long long equalCorners;
};

const ScanCase scanCases[] = {
    {"whole", stltest::unitFacet(), 0, 0},
    {"zero_normal", {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 1, 0},
    {"negative_zero_normal", {{-0.0f, 0, -0.0f}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 1, 0},
    {"tiny_normal", {{0, 0, tiny}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 0, 0},
    {"nan_normal", {{0, nan, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 0, 0},
    {"first_two_equal", {{0, 0, 1}, {2, 3, 4}, {2, 3, 4}, {0, 1, 0}}, 0, 1},
    {"last_and_first_equal", {{0, 0, 1}, {2, 3, 4}, {1, 0, 0}, {2, 3, 4}}, 0, 1},
    {"signed_zeros_equal", {{0, 0, 0}, {0, -0.0f, 5}, {0, 0, 5}, {1, 1, 1}}, 1, 1},
    {"nan_corners_unequal", {{0, 0, 1}, {nan, 0, 0}, {nan, 0, 0}, {0, 1, 0}}, 0, 0},
    {"infinite_corners_equal", {{0, 0, 1}, {inf, 0, 0}, {inf, 0, 0}, {0, 1, 0}}, 0, 1},
    {"one_coordinate_apart", {{0, 0, 1}, {1, 2, 3}, {1, 2, 3.0000005f}, {0, 1, 0}}, 0, 0},
};

class BinaryFacetScanTest : public testing::TestWithParam<ScanCase> {};

// Each facet alone, first among many, and last of a file that ends with it (where a read past
// the record would leave the file).
TEST_P(BinaryFacetScanTest, CountsTheFacetWhereverItLies) {
    const ScanCase& c = GetParam();
    stltest::TempDir dir;
    const Facet plain = stltest::unitFacet();
    const std::vector<std::vector<Facet>> layouts = {
        {c.facet}, {c.facet, plain, plain}, {plain, plain, plain, c.facet}};
    for (const auto& facets : layouts) {
        const std::string path = dir.write("scan.stl", stltest::binaryStl(facets));
        const auto facts = stlio::readBinaryFacetFacts(path, static_cast<long long>(facets.size()));
        EXPECT_EQ(facts.zeroNormals, c.zeroNormals) << facets.size() << " facets";
        EXPECT_EQ(facts.equalCorners, c.equalCorners) << facets.size() << " facets";
        // Without the corners, the normals count the same.
        const auto normalsOnly =
            stlio::readBinaryFacetFacts(path, static_cast<long long>(facets.size()), false);
        EXPECT_EQ(normalsOnly.zeroNormals, c.zeroNormals) << facets.size() << " facets";
        EXPECT_EQ(normalsOnly.equalCorners, 0) << facets.size() << " facets";
    }
}

INSTANTIATE_TEST_SUITE_P(Records, BinaryFacetScanTest, testing::ValuesIn(scanCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The scan stops at the records the file holds and reads none when asked for none.
TEST(BinaryFacetScan, ReadsOnlyTheRecordsAskedForAndStored) {
    stltest::TempDir dir;
    const Facet zero = {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const std::string path = dir.write("zeros.stl", stltest::binaryStl({zero, zero, zero}));
    EXPECT_EQ(stlio::readBinaryFacetFacts(path, 0).zeroNormals, 0);
    EXPECT_EQ(stlio::readBinaryFacetFacts(path, 2).zeroNormals, 2);
    EXPECT_EQ(stlio::readBinaryFacetFacts(path, 50).zeroNormals, 3);
    EXPECT_EQ(stlio::readBinaryFacetFacts(dir.path("missing.stl"), 3).zeroNormals, 0);
}

} // namespace
