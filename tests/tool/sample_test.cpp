// stlio on the bundled sample bracket, in text form: what a user sees first.

#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tool_run.h"

namespace {

using stltool::runTool;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Both paths are built from the source directory fixed at compile time, so the tests find the
// examples whatever directory they are started from. The two files hold the same bracket, one in
// each STL encoding.
const std::string samplePath = std::string(STLIO_SOURCE_DIR) + "/examples/bracket.stl";
const std::string sampleBinaryPath = std::string(STLIO_SOURCE_DIR) + "/examples/bracket-binary.stl";

// GoogleTest builds a new fixture object for each test, so no two tests share a scratch directory,
// while the several runs inside one test do.
class SampleTest : public ::testing::Test {
protected:
    stltest::TempDir scratch;
};

TEST_F(SampleTest, WithoutFileImportsTheBundledSample) {
    const auto run = runTool({}, scratch);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const auto lines = stltool::linesOf(run.out);
    ASSERT_FALSE(lines.empty());
    // Only the end of the path is compared, since its beginning depends on where the sources lie.
    // The log line checked next must then repeat this first line in full.
    EXPECT_THAT(lines.front(), EndsWith("examples/bracket.stl"));
    EXPECT_THAT(lines, Contains("  log: Importing ASCII STL file " + lines.front()));
    EXPECT_THAT(lines, Contains("  format          ASCII STL, title \"bracket\""));
    EXPECT_THAT(lines, Contains("  triangles read  572"));
    // The counts tie together: 572 triangles have 3 x 572 = 1716 corners, and merging away 1436 of
    // them leaves the 280 vertices reported after clean-up.
    EXPECT_THAT(lines, Contains("  clean-up        1436 vertices merged, 0 collapsed triangles "
                                "dropped, 0 duplicates removed, 0 unused vertices dropped"));
    EXPECT_THAT(lines, Contains("  after clean-up  280 vertices, 572 triangles"));
    EXPECT_THAT(lines, Contains("  bounding box    x 0 .. 60, y 0 .. 40, z 0 .. 50 mm "
                                "(size 60 x 40 x 50)"));
    EXPECT_THAT(lines, Contains(AllOf(StartsWith("  volume          24384.2 mm³"),
                                      HasSubstr("closed; triangles face outwards"))));
    // In a closed mesh each edge serves two triangles, so 572 triangles give 572 x 3 / 2 = 858
    // edges. With 280 vertices, 280 - 858 + 572 = -6 = 2 - 2 x 4, which is right for one shell
    // with four through holes.
    EXPECT_THAT(lines, Contains("  edges           858: 0 used by one triangle, 858 by two, 0 by "
                                "more than two; closed"));
    EXPECT_THAT(lines, Contains("  shells          1"));
    EXPECT_THAT(lines, Contains("  winding         consistent: every edge two triangles share is "
                                "run once each way"));
    EXPECT_THAT(lines, Contains("  outcome         complete model: product \"stlProduct\" with "
                                "shape \"bracket\""));
}

TEST_F(SampleTest, BinaryTwinGivesTheSameMesh) {
    const auto ascii = stltool::linesOf(runTool({"-q", samplePath}, scratch).out);
    const auto run = runTool({"-q", sampleBinaryPath}, scratch);
    EXPECT_EQ(run.status, 0);
    const auto binary = stltool::linesOf(run.out);
    EXPECT_THAT(binary, Contains("  format          binary STL, title \"L-shaped mounting bracket, "
                                 "60 x 40 x 50 mm, four "
                                 "6.6 mm holes\""));
    // The same part, facet for facet: every measure agrees except the facing, which the binary
    // reader turns (it stores facets clockwise about their normals).
    for (const char* fact : {"  triangles read", "  clean-up", "  after clean-up", "  bounding box",
                             "  surface area", "  shells", "  edges", "  winding"}) {
        // Finds the first line that begins with the given label. The labels keep their two leading
        // spaces, so "  clean-up" cannot pick up the "  after clean-up" line. A label found in
        // only one output shows up as "(missing)" against the other's line. The fallback is a
        // std::string because both returns must deduce the same type.
        auto in = [&](const std::vector<std::string>& lines) {
            for (const auto& line : lines)
                if (line.starts_with(fact))
                    return line;
            return std::string("(missing)");
        };
        EXPECT_EQ(in(binary), in(ascii)) << fact;
    }
    // The volume line is left out of the loop above because it also states the facing, the one
    // thing expected to differ.
    EXPECT_THAT(binary, Contains(HasSubstr("closed; triangles face inwards")));
    // Said once, for the binary file only.
    const std::string convention = "  binary facets   stored clockwise about the normals in the "
                                   "file, so a well-made closed part faces inwards; 0 facets with "
                                   "a zero normal kept as read";
    // Counts whole lines equal to the text, so a second copy fails as surely as none, which
    // Contains would not notice.
    EXPECT_EQ(std::count(binary.begin(), binary.end(), convention), 1);
    EXPECT_THAT(ascii, Not(Contains(HasSubstr("binary facets"))));
}

TEST_F(SampleTest, QuietLeavesOutTheLogLines) {
    const auto loud = runTool({samplePath}, scratch);
    const auto quiet = runTool({"--quiet", samplePath}, scratch);
    // One substring spanning three line ends, so the lines must follow each other directly and in
    // this order.
    EXPECT_THAT(loud.out, HasSubstr("  log: STLImport option 'wantMergeVertices' is true\n"
                                    "  log: Merge vertices tolerance is 0.000010\n"
                                    "  log: STLImport option 'wantDeleteDuplicateTris' is true\n"));
    EXPECT_THAT(quiet.out, Not(HasSubstr("log:")));
    EXPECT_THAT(quiet.out, HasSubstr("after clean-up  280 vertices, 572 triangles"));
    EXPECT_EQ(quiet.status, 0);
}

TEST_F(SampleTest, TreeShowsEveryEntityDownToTheMesh) {
    const auto run = runTool({"-q", "--tree", samplePath}, scratch);
    EXPECT_EQ(run.status, 0);
    const auto lines = stltool::linesOf(run.out);
    // Indentation is depth: each entity sits under the one that holds it.
    const std::string expected[] = {
        "  model tree",
        "    model: model",
        "      definition: model_definition",
        "        presentation 0: model_presentation",
        "          layer set: layer_set",
        "          style set: style_set",
        "      tessellation settings 0: tessellation_settings \"bracket_0\", type 2 (imported)",
        "      product shape 0: shape_definition_representation",
        "        definition: product_definition \"stlProduct\"",
        "          origin: product_origin_file",
        "            file: label \"" + samplePath + "\"",
        "            description: identifier \"solid bracket",
        "        shape: geometric_shape_representation \"bracket\"",
        "          context: geometric_representation_context \"bracket\", dimension 3",
        "            type: text \"TOP_LEVEL_ASSEMBLY_PART\"",
        "              length unit: length_si_unit, prefix 11 (mm)",
        "          item 0: geometric_set \"bracket_geom_set\"",
        "            item 0: geometric_mesh \"bracket\"",
        "              detail: mesh_detail",
        "                data: mesh_data",
        "                  mesh 0: velmo_mesh, 280 vertices, 572 triangles",
        "                settings: tessellation_settings \"bracket_0\", type 2 (imported)",
    };
    // One forward pass: `at` never goes back, so entries must appear in this order, while unlisted
    // lines between them are skipped. It stays on a matched line, which is harmless because no
    // line can match two neighbouring entries.
    std::size_t at = 0;
    for (const std::string& want : expected) {
        while (at < lines.size() && !lines[at].starts_with(want))
            ++at;
        // Stops the test at the first entry not found, as the search has by then used up every
        // line and later entries would fail too.
        ASSERT_LT(at, lines.size()) << "missing, or out of order: " << want;
    }
}

TEST_F(SampleTest, VersionAndHelp) {
    const auto version = runTool({"--version"}, scratch);
    EXPECT_EQ(version.status, 0);
    // Compares the entire output, so anything printed besides the name, version and line end
    // fails.
    EXPECT_EQ(version.out, "stlio " STLIO_VERSION_TEXT "\n");

    const auto help = runTool({"--help"}, scratch);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    // Looks for landmarks only, leaving the wording and layout of the help free to change.
    for (const char* part : {"Usage: stlio", "--no-merge", "--keep-duplicates", "--tolerance T",
                             "--tree", "--json", "--quiet", "Exit status:", "Examples:"})
        EXPECT_THAT(help.out, HasSubstr(part));
}

} // namespace
