// Finding the solids of an ASCII file by the first word of its lines: the byte ranges handed to
// the importer one by one, their names as written and their lines.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SolidScan.h"
#include "import_fixtures.h"

namespace {

struct Expected {
    std::string name;
    long long firstLine, lastLine;
    std::string bytes; // the solid's range of the file
};

struct ScanCase {
    const char* name;
    std::string file;
    std::vector<Expected> solids;
};

const std::string facet = "facet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n"
                          "vertex 0 1 0\nendloop\nendfacet\n";

const ScanCase scanCases[] = {
    {"two_solids",
     "solid a\n" + facet + "endsolid a\nsolid B c\n" + facet + "endsolid B c\n",
     {{"a", 1, 9, "solid a\n" + facet + "endsolid a\n"},
      {"B c", 10, 18, "solid B c\n" + facet + "endsolid B c\n"}}},
    // Keywords in any case and after white space, as the importer matches them.
    {"keywords_in_any_case",
     "solid a\n" + facet + "  EndSolid a\n\tSOLID Up\n" + facet + "ENDSOLID",
     {{"a", 1, 9, "solid a\n" + facet + "  EndSolid a\n"},
      {"Up", 10, 18, "\tSOLID Up\n" + facet + "ENDSOLID"}}},
    // A solid without "endsolid" ends where the next begins; text outside solids is left out.
    {"no_endsolid_and_stray_text",
     "notes\nsolid a\n" + facet + "solid b\n" + facet + "endsolid\ntrailing\n",
     {{"a", 2, 9, "solid a\n" + facet}, {"b", 10, 18, "solid b\n" + facet + "endsolid\n"}}},
    // A word that only begins with a keyword is none; CR LF line ends stay in the range.
    {"whole_words_and_crlf",
     "solid a\r\nsolidity 1\r\nendsolid a\r\nsolid\r\nendsolidx\r\nendsolid\r\n",
     {{"a", 1, 3, "solid a\r\nsolidity 1\r\nendsolid a\r\n"},
      {"", 4, 6, "solid\r\nendsolidx\r\nendsolid\r\n"}}},
    {"binary_bytes", std::string("\x01\x02\x00\xff", 4) + "\nxsolid\n", {}},
};

class SolidScanTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(SolidScanTest, FindsEachSolidsRange) {
    const ScanCase& c = GetParam();
    stltest::TempDir scratch;
    const std::string path = scratch.write("solids.stl", c.file);
    const std::vector<stlio::SolidRange> found = stlio::findSolids(path);
    ASSERT_EQ(found.size(), c.solids.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE("solid " + std::to_string(i + 1));
        EXPECT_EQ(found[i].name, c.solids[i].name);
        EXPECT_EQ(found[i].firstLine, c.solids[i].firstLine);
        EXPECT_EQ(found[i].lastLine, c.solids[i].lastLine);
        EXPECT_EQ(c.file.substr(found[i].firstByte, found[i].endByte - found[i].firstByte),
                  c.solids[i].bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, SolidScanTest, ::testing::ValuesIn(scanCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
