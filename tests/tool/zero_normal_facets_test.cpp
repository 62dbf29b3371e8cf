// The binary facets the report counts with a zero normal, as the importer tells them: compared
// as floats (so -0 equals 0 and NaN equals nothing), wherever the facet lies in the file,
// whatever its corners.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "FileImport.h"
#include "import_fixtures.h"

namespace {

using stltest::Facet;
using stltest::Vec3;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float tiny = std::numeric_limits<float>::denorm_min();

struct ScanCase {
    const char* name;
    Facet facet;
    long long zeroNormals;
};

const ScanCase scanCases[] = {
    {"whole", stltest::unitFacet(), 0},
    {"zero_normal", {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 1},
    {"negative_zero_normal", {{-0.0f, 0, -0.0f}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 1},
    {"tiny_normal", {{0, 0, tiny}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 0},
    {"nan_normal", {{0, nan, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 0},
    {"zero_normal_equal_corners", {{0, 0, 0}, {0, -0.0f, 5}, {0, 0, 5}, {1, 1, 1}}, 1},
};

class ZeroNormalFacetsTest : public testing::TestWithParam<ScanCase> {};

// Each facet alone, first among many, and last of a file that ends with it (where a read past
// the record would leave the file).
TEST_P(ZeroNormalFacetsTest, CountsTheFacetWhereverItLies) {
    const ScanCase& c = GetParam();
    stltest::TempDir dir;
    const Facet plain = stltest::unitFacet();
    const std::vector<std::vector<Facet>> layouts = {
        {c.facet}, {c.facet, plain, plain}, {plain, plain, plain, c.facet}};
    for (const auto& facets : layouts) {
        const std::string path = dir.write("scan.stl", stltest::binaryStl(facets));
        const stlio::FileReport report = stlio::importFile(path, {});
        ASSERT_TRUE(report.binary) << report.reason;
        EXPECT_EQ(report.zeroNormalFacets, c.zeroNormals) << facets.size() << " facets";
    }
}

INSTANTIATE_TEST_SUITE_P(Records, ZeroNormalFacetsTest, testing::ValuesIn(scanCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
