// Merge tolerances outside the usual range reach the clean-up unchanged, through the "stl"
// option group (after mergeVerticesTolerance()) and through setTolerance alike: none may crash
// the import or break the mesh, and each merges as documented.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <znBase/ReferenceCount.h>

#include "expected_messages.h"
#include "import_fixtures.h"
#include "import_outcome.h"

namespace {

using robustness::Outcome;
using stltest::Facet;

// Two facets sharing an edge: six corners in the file, four distinct positions.
std::string square() {
    return stltest::binaryStl({{{0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                               {{0, 0, 1}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}});
}

// A facet and its copy moved by 1e-26, across zero on one axis, far out on another, where
// merge cells are 2^51 to 2^52 tolerances from the origin. The copy must merge onto the first
// and then go as a duplicate.
std::string farOutCopies() {
    const float x = -2938.759521484375f;
    return stltest::binaryStl(
        {{{1, 0, 0}, {x, 1e-30f, 0}, {x, 1e-12f, 0}, {x, 0, 1e-12f}},
         {{1, 0, 0}, {x, -1e-26f, 0}, {x, 1e-12f, -1e-26f}, {x, -1e-26f, 1e-12f}}});
}

struct ToleranceCase {
    const char* name;
    float tolerance;
    std::string (*file)();
    int vertices;
    int triangles;
};

void PrintTo(const ToleranceCase& row, std::ostream* out) {
    *out << row.name;
}

const float inf = std::numeric_limits<float>::infinity();

const ToleranceCase toleranceCases[] = {
    {"default", 1.0e-5f, square, 4, 2},
    {"zero_merges_equal_positions", 0.0f, square, 4, 2},
    {"negative_merges_nothing", -1.0f, square, 6, 2},
    {"nan_merges_nothing", std::numeric_limits<float>::quiet_NaN(), square, 6, 2},
    {"one_collapses_the_short_edges", 1.0f, square, 2, 0},
    {"huge_collapses_everything", 1.0e30f, square, 1, 0},
    {"infinite_collapses_everything", inf, square, 1, 0},
    {"largest_float", std::numeric_limits<float>::max(), square, 1, 0},
    {"tiny_far_from_origin", 2.2840757e-13f, farOutCopies, 3, 1},
};

enum class Route { OptionGroup, SetTolerance };

class ToleranceTest : public testing::TestWithParam<std::tuple<ToleranceCase, Route>> {};

TEST_P(ToleranceTest, ReachesTheMergeAndKeepsTheMeshSound) {
    const auto& [row, route] = GetParam();
    stltest::TempDir dir;
    const std::string path = dir.write("part.stl", row.file());
    const long liveBefore = zn::ReferenceCount::liveObjects();
    {
        stltest::LogCapture log;
        std::optional<stltest::StlOptions> group;
        if (route == Route::OptionGroup)
            group.emplace(znModelDefn::velmo_options{true, row.tolerance, true});
        stltest::ExposedImport importer;
        const float taken = route == Route::OptionGroup
                                ? importer.mergeVerticesTolerance()
                                : (importer.setTolerance(row.tolerance), importer.getTolerance());
        EXPECT_EQ(std::memcmp(&taken, &row.tolerance, sizeof taken), 0) << "not taken unchanged";

        const auto result = importer.importSTL(stltest::filenameOf(path));
        ASSERT_EQ(robustness::outcomeOf(result), Outcome::Complete);
        ASSERT_TRUE(importer.mesh);
        robustness::expectCleanMesh(*importer.mesh);
        EXPECT_EQ(importer.mesh->getNumVertices(), row.vertices);
        EXPECT_EQ(importer.mesh->getNumTriangles(), row.triangles);

        char tolerance[64];
        std::snprintf(tolerance, sizeof tolerance, "%f", double(row.tolerance));
        ASSERT_FALSE(log.lines.empty());
        EXPECT_EQ(log.lines[0], stltest::mergeLine(tolerance));
    }
    EXPECT_EQ(zn::ReferenceCount::liveObjects(), liveBefore);
}

INSTANTIATE_TEST_SUITE_P(Tolerances, ToleranceTest,
                         testing::Combine(testing::ValuesIn(toleranceCases),
                                          testing::Values(Route::OptionGroup, Route::SetTolerance)),
                         [](const testing::TestParamInfo<std::tuple<ToleranceCase, Route>>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == Route::OptionGroup
                                         ? "_by_option_group"
                                         : "_by_setTolerance");
                         });

} // namespace
