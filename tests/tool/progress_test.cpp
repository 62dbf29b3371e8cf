// The progress line: on a terminal, for a large file, and nowhere else.

#include <gmock/gmock.h>

#include <gtest/gtest.h>
#include <memory>

#include "tool_run.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// A binary STL file just over the tool's 8 MB threshold: a strip of 170000 facets sharing
// vertices, so the merge has real work to report on.
std::string largeStrip(const stltest::TempDir& dir) {
    std::vector<stltest::Facet> facets;
    constexpr int facetCount = 170000;
    facets.reserve(facetCount);
    for (int i = 0; i < facetCount / 2; ++i) {
        const float x0 = static_cast<float>(i), x1 = static_cast<float>(i + 1);
        facets.push_back({{0, 0, 1}, {x0, 0, 0}, {x1, 0, 0}, {x1, 1, 0}});
        facets.push_back({{0, 0, 1}, {x0, 0, 0}, {x1, 1, 0}, {x0, 1, 0}});
    }
    return dir.write("strip.stl", stltest::binaryStl(facets));
}

class ProgressTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = std::make_unique<stltest::TempDir>();
        file = largeStrip(*dir);
    }
    static void TearDownTestSuite() { dir.reset(); }

    static inline std::unique_ptr<stltest::TempDir> dir;
    static inline std::string file;
};

TEST_F(ProgressTest, LargeFileOnTerminalShowsOneRewrittenLine) {
    const auto run = stltool::runToolOnTerminal({"-q", file});
    EXPECT_EQ(run.status, 0) << run.out;
    // Rewritten in place with a carriage return, a figure in percent, and wiped at the end.
    EXPECT_THAT(run.out, HasSubstr("\r\033[K  "));
    EXPECT_THAT(run.out, HasSubstr("100%"));
    // From the first byte: the reading shows before any clean-up step reports.
    const std::size_t reading = run.out.find("\r\033[K  reading   0%");
    ASSERT_NE(reading, std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("\r\033[K  "), reading);
    EXPECT_THAT(run.out, HasSubstr("\r\033[K" + file));
    EXPECT_THAT(run.out, HasSubstr("after clean-up  170002 vertices, 170000 triangles"));
}

TEST_F(ProgressTest, NeverInPipesOrJson) {
    stltest::TempDir scratch;
    const auto piped = stltool::runTool({"-q", file}, scratch);
    EXPECT_EQ(piped.status, 0);
    EXPECT_THAT(piped.err, Not(HasSubstr("\r")));
    EXPECT_THAT(piped.out, Not(HasSubstr("\r")));

    const auto json = stltool::runToolOnTerminal({"--json", file});
    EXPECT_EQ(json.status, 0);
    EXPECT_THAT(json.out, Not(HasSubstr("%")));
    EXPECT_THAT(json.out, HasSubstr("\"vertices\": 170002"));
}

TEST_F(ProgressTest, SmallFileOnTerminalShowsNone) {
    const auto run = stltool::runToolOnTerminal(
        {"-q", std::string(STLIO_SOURCE_DIR) + "/examples/bracket-binary.stl"});
    EXPECT_EQ(run.status, 0);
    EXPECT_THAT(run.out, Not(HasSubstr("\033[K")));
}

} // namespace
