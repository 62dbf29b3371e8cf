// A file of several ASCII solids imported solid by solid (--split-solids): each solid is the
// byte range the reader found for it, named and placed as written, whatever the keywords' case,
// a missing "endsolid" or text outside the solids.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FileImport.h"
#include "import_fixtures.h"

namespace {

struct Expected {
    std::string name;
    long long firstLine, lastLine;
    long long triangles; // read from the solid's own range
};

struct SplitCase {
    const char* name;
    std::string file;
    std::vector<Expected> solids;
};

const std::string facet = "facet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n"
                          "vertex 0 1 0\nendloop\nendfacet\n";

const SplitCase splitCases[] = {
    {"two_solids",
     "solid a\n" + facet + "endsolid a\nsolid B c\n" + facet + facet + "endsolid B c\n",
     {{"a", 1, 9, 1}, {"B c", 10, 25, 2}}},
    // Keywords in any case and after white space, as the reader matches them; the opening wants
    // "solid" in lower case, so the second solid on its own is no STL file.
    {"keywords_in_any_case",
     "solid a\n" + facet + "  EndSolid a\n\tSOLID Up\n" + facet + "ENDSOLID",
     {{"a", 1, 9, 1}, {"Up", 10, 18, 0}}},
    // A solid without "endsolid" ends where the next begins; text outside solids is left out.
    {"no_endsolid_and_stray_text",
     "notes\nsolid a\n" + facet + "solid b\n" + facet + "endsolid\ntrailing\n",
     {{"a", 2, 9, 1}, {"b", 10, 18, 1}}},
    // A zero byte ends the text of a line, as the reader reads it: "solid\0b" opens a solid
    // without a name.
    {"zero_byte_ends_the_keyword",
     "solid a\n" + facet + "endsolid a\n" + std::string("solid\0b\n", 8) + facet + "endsolid\n",
     {{"a", 1, 9, 1}, {"", 10, 18, 1}}},
    // Lines are read in pieces of 79 bytes: a longer name is cut at 73 characters, and its rest
    // stands where each solid's first facet should.
    {"names_longer_than_a_piece",
     "solid " + std::string(90, 'n') + "\n" + facet + "endsolid\nsolid " + std::string(80, 'm') +
         "\n" + facet + "endsolid\n",
     {{std::string(73, 'n'), 1, 9, 0}, {std::string(73, 'm'), 10, 18, 0}}},
    // A word that only begins with a keyword is none; CR LF line ends stay in the range.
    {"whole_words_and_crlf",
     "solid a\r\nsolidity 1\r\nendsolid a\r\nsolid\r\n" + facet + "endsolidx\r\nendsolid\r\n",
     {{"a", 1, 3, 0}, {"", 4, 13, 1}}},
};

class SolidSplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SolidSplitTest, EachSolidIsItsOwnRange) {
    const SplitCase& c = GetParam();
    stltest::TempDir scratch;
    const std::string path = scratch.write("solids.stl", c.file);
    stlio::ImportSettings settings;
    settings.splitSolids = true;
    const stlio::FileReport report = stlio::importFile(path, settings);
    ASSERT_EQ(report.solids.size(), c.solids.size()) << report.reason;
    for (std::size_t i = 0; i < c.solids.size(); ++i) {
        SCOPED_TRACE("solid " + std::to_string(i + 1));
        const stlio::FileReport& solid = report.solids[i];
        ASSERT_TRUE(solid.solid);
        EXPECT_EQ(solid.solid->index, static_cast<int>(i) + 1);
        EXPECT_EQ(solid.solid->name, c.solids[i].name);
        EXPECT_EQ(solid.solid->firstLine, c.solids[i].firstLine);
        EXPECT_EQ(solid.solid->lastLine, c.solids[i].lastLine);
        EXPECT_EQ(solid.trianglesRead, c.solids[i].triangles) << solid.reason;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, SolidSplitTest, ::testing::ValuesIn(splitCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
