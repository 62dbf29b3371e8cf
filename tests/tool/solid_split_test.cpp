// A file of several ASCII solids imported solid by solid (--split-solids): each solid is the
// byte range the reader found for it, named and placed as written, whatever the keywords' case,
// a missing "endsolid" or its size; its shape carries its name; an empty solid is told as such,
// and the text outside the solids is accounted for, facets there making the file malformed.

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
    bool complete = true;
    bool empty = false;
};

struct Outside {
    long long firstLine, lastLine;
    long long facets, facetLines;
    std::string where;
};

struct SplitCase {
    const char* name;
    std::string file;
    std::vector<Expected> solids;
    std::vector<Outside> outside = {};
    stlio::Outcome outcome = stlio::Outcome::Complete;
};

const std::string facet = "facet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n"
                          "vertex 0 1 0\nendloop\nendfacet\n";

const SplitCase splitCases[] = {
    {"two_solids",
     "solid a\n" + facet + "endsolid a\nsolid B c\n" + facet + facet + "endsolid B c\n",
     {{"a", 1, 9, 1}, {"B c", 10, 25, 2}}},
    // Keywords in any case and after white space, as the reader matches them. The opening wants
    // "solid" in lower case, which the second solid lacks on its own: it is imported all the same.
    {"keywords_in_any_case",
     "solid a\n" + facet + "  EndSolid a\n\tSOLID Up\n" + facet + "ENDSOLID",
     {{"a", 1, 9, 1}, {"Up", 10, 18, 1}}},
    // A solid without "endsolid" ends where the next begins; text outside solids is told, and
    // only warned of where it holds no line of a facet.
    {"no_endsolid_and_stray_text",
     "notes\nsolid a\n" + facet + "solid b\n" + facet + "endsolid\ntrailing\n",
     {{"a", 2, 9, 1, false}, {"b", 10, 18, 1}},
     {{1, 1, 0, 0, "before solid 1"}, {19, 19, 0, 0, "after solid 2"}},
     stlio::Outcome::Malformed},
    // Facets between two solids and after the last are read by no import: the file is malformed.
    {"facets_outside_the_solids",
     "solid a\n" + facet + facet + "endsolid a\n\n" + facet + "solid b\n" + facet + facet + facet +
         "endsolid b\n" + facet + facet,
     {{"a", 1, 16, 2}, {"b", 25, 47, 3}},
     {{18, 24, 1, 7, "between solids 1 and 2"}, {48, 61, 2, 14, "after solid 2"}},
     stlio::Outcome::Malformed},
    // A line of a facet before the first solid, which the file's first 84 bytes let the opening
    // take for ASCII.
    {"vertex_before_the_first",
     "  vertex 0 0 0\nsolid a\n" + facet + "endsolid a\nsolid b\n" + facet + "endsolid b\n",
     {{"a", 2, 10, 1}, {"b", 11, 19, 1}},
     {{1, 1, 0, 1, "before solid 1"}},
     stlio::Outcome::Malformed},
    // The last line without its line feed: nothing after it, and the second solid whole.
    {"no_final_line_feed",
     "solid a\n" + facet + "endsolid a\nsolid b\n" + facet + "endsolid b",
     {{"a", 1, 9, 1}, {"b", 10, 18, 1}}},
    // Empty solids, shorter than a binary header or longer, lose nothing; a solid shorter than
    // a binary header is imported whole.
    {"empty_and_short_solids",
     "solid a\n" + facet + "endsolid a\nsolid e\nendsolid e\nsolid " + std::string(80, ' ') +
         "\n\n\nendsolid\nsolid s\nfacet\nouter\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 "
         "0\nendloop\nendfacet\nendsolid\n",
     {{"a", 1, 9, 1}, {"e", 10, 11, 0, true, true}, {"", 12, 15, 0, true, true}, {"s", 16, 24, 1}}},
    // A zero byte ends the text of a line, as the reader reads it: "solid\0b" opens a solid
    // without a name.
    // Only empty solids: no facet in the file, which is malformed as one empty solid is.
    {"only_empty_solids",
     "solid e\nendsolid e\nsolid f" + std::string(80, ' ') + "\nendsolid f\n",
     {{"e", 1, 2, 0, true, true}, {"f", 3, 4, 0, true, true}},
     {},
     stlio::Outcome::Malformed},
    {"zero_byte_ends_the_keyword",
     "solid a\n" + facet + "endsolid a\n" + std::string("solid\0b\n", 8) + facet + "endsolid\n",
     {{"a", 1, 9, 1}, {"", 10, 18, 1}}},
    // Lines are read in pieces of 79 bytes: a longer name is cut at 73 characters, and its rest
    // stands where each solid's first facet should.
    {"names_longer_than_a_piece",
     "solid " + std::string(90, 'n') + "\n" + facet + "endsolid\nsolid " + std::string(80, 'm') +
         "\n" + facet + "endsolid\n",
     {{std::string(73, 'n'), 1, 9, 0, false}, {std::string(73, 'm'), 10, 18, 0, false}},
     {},
     stlio::Outcome::Malformed},
    // A word that only begins with a keyword is none; CR LF line ends stay in the range.
    {"whole_words_and_crlf",
     "solid a\r\nsolidity 1\r\nendsolid a\r\nsolid\r\n" + facet + "endsolidx\r\nendsolid\r\n",
     {{"a", 1, 3, 0, false}, {"", 4, 13, 1, false}},
     {},
     stlio::Outcome::Malformed},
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
        const Expected& expected = c.solids[i];
        ASSERT_TRUE(solid.solid);
        EXPECT_EQ(solid.solid->index, static_cast<int>(i) + 1);
        EXPECT_EQ(solid.solid->name, expected.name);
        EXPECT_EQ(solid.solid->firstLine, expected.firstLine);
        EXPECT_EQ(solid.solid->lastLine, expected.lastLine);
        EXPECT_EQ(solid.trianglesRead, expected.triangles) << solid.reason;
        EXPECT_EQ(solid.solid->empty, expected.empty);
        EXPECT_EQ(solid.outcome == stlio::Outcome::Complete, expected.complete) << solid.reason;
        // The shape is named after the solid, an unnamed one after the file.
        if (expected.complete && !expected.empty) {
            ASSERT_TRUE(solid.model);
            EXPECT_EQ(solid.model->shapeName, expected.name.empty() ? "solids" : expected.name);
        }
    }
    ASSERT_EQ(report.outside.size(), c.outside.size());
    std::size_t warned = 0;
    for (std::size_t i = 0; i < c.outside.size(); ++i) {
        SCOPED_TRACE("outside " + std::to_string(i + 1));
        const stlio::OutsideText& text = report.outside[i];
        EXPECT_EQ(text.firstLine, c.outside[i].firstLine);
        EXPECT_EQ(text.lastLine, c.outside[i].lastLine);
        EXPECT_EQ(text.facets, c.outside[i].facets);
        EXPECT_EQ(text.facetLines, c.outside[i].facetLines);
        EXPECT_EQ(text.where, c.outside[i].where);
        warned += text.facetLines == 0;
    }
    EXPECT_EQ(report.warnings.size(), warned);
    EXPECT_EQ(report.outcome, c.outcome) << report.reason;
}

INSTANTIATE_TEST_SUITE_P(Files, SolidSplitTest, ::testing::ValuesIn(splitCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
