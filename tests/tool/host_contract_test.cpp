// The import floor built against the host contract alone: the same import and measures, no
// clean-up counts (only the stand-in records them), and no warning that needs them.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>

#include "FileImport.h"
#include "JsonReport.h"
#include "TextReport.h"
#include "import_fixtures.h"
#include "stl_bytes.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The text report of `report`, as the tool prints it.
std::string textOf(const stlio::FileReport& report) {
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* out = ::open_memstream(&buffer, &size);
    stlio::printTextReport(out, report, {false, false});
    std::fclose(out);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

TEST(HostContract, ImportsAndMeasuresWithoutCleanupCounts) {
    stltest::TempDir dir;
    std::vector<stltest::Facet> facets = stltest::cubeFacets();
    facets.push_back(facets[3]);                                    // a duplicate
    facets.push_back({{0, 0, 1}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}}); // two equal corners
    const std::string path = dir.write("cube.stl", stltest::asciiStl(facets));

    stlio::ImportSettings settings;
    stlio::installStlOptions(settings.options);
    const stlio::FileReport report = stlio::importFile(path, settings);
    ASSERT_EQ(report.outcome, stlio::Outcome::Complete) << report.reason;
    EXPECT_EQ(report.trianglesRead, 14);
    ASSERT_TRUE(report.mesh);
    EXPECT_EQ(report.mesh->vertices, 8);
    EXPECT_EQ(report.mesh->triangles, 12);
    EXPECT_TRUE(report.mesh->hasVolume());
    EXPECT_FALSE(report.cleanup);
    EXPECT_TRUE(report.warnings.empty());

    EXPECT_FALSE(nlohmann::json::parse(stlio::fileJsonLine(report, false)).contains("cleanup"));
    const std::string text = textOf(report);
    EXPECT_THAT(text, Not(HasSubstr("  clean-up        ")));
    EXPECT_THAT(text, HasSubstr("  after clean-up  8 vertices, 12 triangles\n"));
}

// A tolerance that collapses the whole mesh: without the clean-up's counts a collapse cannot be
// told from triangles the file wrote collapsed, so no warning blames the tolerance.
TEST(HostContract, NoToleranceWarningWithoutTheCounts) {
    stltest::TempDir dir;
    const std::string path = dir.write("cube.stl", stltest::asciiStl(stltest::cubeFacets()));
    stlio::ImportSettings settings;
    settings.options.tolerance = 1e6f;
    stlio::installStlOptions(settings.options);
    const stlio::FileReport report = stlio::importFile(path, settings);
    ASSERT_TRUE(report.mesh);
    EXPECT_EQ(report.mesh->triangles, 0);
    EXPECT_TRUE(report.warnings.empty());
    stlio::installStlOptions({});
}

} // namespace
