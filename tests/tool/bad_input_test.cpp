// stlio on input it cannot import, and on a wrong command line: the exit status and the one
// line that says what went wrong, for which file. Never a crash, never a hang.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <regex>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "mesh_builder.h"
#include "tool_run.h"

namespace {

using stltool::runTool;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// How to make the bad input in a scratch folder; returns its path.
using MakeInput = std::string (*)(const stltest::TempDir&);

struct BadInput {
    const char* name;
    MakeInput make;
    int status;
    const char* outcome; // as the JSON names it
    std::string what;    // the failure line after "stlio: PATH: "
    // What the reader stored: the facets whose three corners it stored, and those corners;
    // -1 where the file was not classified as STL and the report gives no counts.
    int trianglesRead = -1;
    int verticesRead = -1;
    // The title the report gives, where the case is about it ("header" in JSON).
    const char* title = nullptr;
};

// A binary header announcing `count` facets, the file made as large as they need by a hole:
// nothing of it is stored, and the importer reads only the 84 bytes before it refuses.
std::string sparseBinary(const stltest::TempDir& d, const char* name, std::uint32_t count) {
    const std::string path = d.write(name, stltest::binaryStl({}, "big", count));
    EXPECT_EQ(::truncate(path.c_str(), 84 + 50 * static_cast<off_t>(count)), 0);
    return path;
}

const std::string malformedAscii = "solid broken\n"
                                   "  facet normal 0 0 1\n"
                                   "    outer loop\n"
                                   "      vertex 0 0 0\n"
                                   "      vertex 1 0 0\n"
                                   "    endloop\n"
                                   "  endfacet\n"
                                   "endsolid broken\n";

// STL text inside a program's source: the first line is not a "solid" line, so the reader
// stops before it stores a corner.
const char* const programSource = "cube_stl = \"\"\"solid cube\n"
                                  "  facet normal 0 0 1\n"
                                  "    outer loop\n"
                                  "      vertex 0 0 0\n"
                                  "      vertex 1 0 0\n"
                                  "      vertex 0 1 0\n"
                                  "    endloop\n"
                                  "  endfacet\n"
                                  "endsolid cube\n"
                                  "\"\"\"\n";

// A game's level file, which its program names .stl too.
const char* const gameLevel = "[map] version=3\n"
                              "wall 0 0 64 0 texture=brick\n"
                              "wall 64 0 64 64 texture=brick\n"
                              "light 32 32 intensity=0.8\n";

// Three facets of nine corners in all, the second short of one: the first facet and two
// corners of the second are stored when the reader stops.
const char* const facetShortOfACorner = "solid short\n"
                                        "facet normal 0 0 1\nouter loop\n"
                                        "vertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\n"
                                        "endloop\nendfacet\n"
                                        "facet normal 0 0 1\nouter loop\n"
                                        "vertex 0 0 0\nvertex 1 0 0\n"
                                        "endloop\nendfacet\n"
                                        "facet normal 0 0 1\nouter loop\n"
                                        "vertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nvertex 0 1 1\n"
                                        "endloop\nendfacet\n"
                                        "endsolid short\n";

// Two solids of one facet each, named `first` and `second`; `secondLine`, where given, is the
// second's "solid" line.
std::string twoSolids(const std::string& first, const std::string& second,
                      const std::string& secondLine = {}) {
    const std::string two = stltest::asciiStl({stltest::unitFacet()}, second);
    return stltest::asciiStl({stltest::unitFacet()}, first) +
           (secondLine.empty() ? two : secondLine + two.substr(two.find('\n')));
}

const std::string longA(90, 'a'), longB(90, 'b');

// A solid of the unit facet, named "x", and the facet's lines alone (lines 2-8 of the solid).
const std::string unitSolid = stltest::asciiStl({stltest::unitFacet()}, "x");
const std::string unitFacetLines = unitSolid.substr(
    unitSolid.find('\n') + 1, unitSolid.rfind("endsolid") - unitSolid.find('\n') - 1);

// `count` solids of one facet each, named s1, s2, ...
std::string solidsOfOneFacet(int count) {
    std::string file;
    for (int i = 1; i <= count; ++i) {
        std::string name(1, 's');
        name += std::to_string(i);
        file += stltest::asciiStl({stltest::unitFacet()}, name);
    }
    return file;
}

// "the file holds N solids, ..." as the refusal of `count` one-facet solids lists them.
std::string solidsListed(int count) {
    std::string list;
    for (int i = 1; i <= count && i <= 8; ++i) {
        if (i > 1)
            list += i == count ? " and " : ", ";
        list += "\"s" + std::to_string(i) + "\" (lines " + std::to_string(9 * i - 8) + "-" +
                std::to_string(9 * i) + ")";
    }
    if (count > 8)
        list += " and " + std::to_string(count - 8) + " more";
    return "malformed ASCII STL data: the file holds " + std::to_string(count) + " solids, " +
           list +
           "; the importer reads one solid a file and stopped reading at line 9, after the first, "
           "the model has no product; --split-solids imports each solid on its own";
}

// `text` as UTF-16 little-endian with its byte-order mark.
std::string utf16(const std::string& text) {
    std::string out = "\xff\xfe";
    for (const char c : text) {
        out.push_back(c);
        out.push_back('\0');
    }
    return out;
}

const BadInput badInputs[] = {
    {"missing", [](const stltest::TempDir& d) { return d.path("missing.stl"); }, 1, "not opened",
     "no such file (error 3: STL file does not exist.)"},
    // A folder is walked for its .stl files; one with none is reported as not opened.
    {"directory",
     [](const stltest::TempDir& d) {
         std::filesystem::create_directory(d.path("folder.stl"));
         return d.path("folder.stl");
     },
     1, "not opened", "is a folder that holds no .stl file"},
    {"empty", [](const stltest::TempDir& d) { return d.write("empty.stl", ""); }, 1, "not opened",
     "empty file, where STL needs at least 84 bytes (error 1: Initialization error.)"},
    {"tenBytesOfJunk",
     [](const stltest::TempDir& d) { return d.write("junk.stl", "\x01\x7f junk \xff\x80"); }, 1,
     "not opened",
     "too short: 10 bytes, where STL needs at least 84 (error 1: Initialization error.)"},
    // Bytes that are not text: what the size would need as binary STL.
    {"notStl",
     [](const stltest::TempDir& d) { return d.write("junk.stl", std::string(200, '\x80')); }, 1,
     "not opened",
     "not an STL file: its size does not fit binary STL and its first 84 bytes hold no "
     "\"solid\" (error 4); as binary STL its facet count 2155905152 needs 107795257684 bytes, "
     "and it has 200 (room for 2 whole facets)"},
    // A text file of another program named .stl: no binary hint, its first line instead.
    {"textNotStl", [](const stltest::TempDir& d) { return d.write("level.stl", gameLevel); }, 1,
     "not opened",
     "not an STL file: text without a \"solid\" line (error 4); it begins \"[map] "
     "version=3\""},
    {"solidInCapitals",
     [](const stltest::TempDir& d) {
         std::string text = stltest::asciiStl({stltest::unitFacet()}, "cube");
         for (char& c : text)
             c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
         return d.write("capitals.stl", text);
     },
     1, "not opened",
     "not an STL file: the importer needs \"solid\" in lower case in the first 84 bytes, and "
     "found \"SOLID\" (error 4)"},
    // Two of three facets: the size the count needs, and how many whole facets there are.
    {"binaryCutShort",
     [](const stltest::TempDir& d) {
         std::string bytes =
             stltest::binaryStl({stltest::unitFacet(), stltest::unitFacet(), stltest::unitFacet()});
         return d.write("cut.stl", bytes.substr(0, 84 + 2 * 50 + 7));
     },
     1, "not opened",
     "not an STL file: its size does not fit binary STL and its first 84 bytes hold no "
     "\"solid\" (error 4); as binary STL its facet count 3 needs 234 bytes, and it has 191 "
     "(room for 2 whole facets)"},
    {"binaryCountTooSmall",
     [](const stltest::TempDir& d) {
         return d.write("count.stl",
                        stltest::binaryStl({stltest::unitFacet(), stltest::unitFacet()}, "t", 1));
     },
     1, "not opened",
     "not an STL file: its size does not fit binary STL and its first 84 bytes hold no "
     "\"solid\" (error 4); as binary STL its facet count 1 needs 134 bytes, and it has 184"},
    {"emptyAsciiSolid",
     [](const stltest::TempDir& d) {
         return d.write("empty-solid.stl", "solid empty\nendsolid empty\n");
     },
     1, "not opened",
     "too short: 27 bytes, where STL needs at least 84 (error 1: Initialization error.); an "
     "empty solid is shorter than the 84 bytes the importer needs"},
    {"namedPipe",
     [](const stltest::TempDir& d) {
         ::mkfifo(d.path("pipe.stl").c_str(), 0600);
         return d.path("pipe.stl");
     },
     1, "not opened", "not a regular file (a named pipe)"},
    {"malformedAscii", [](const stltest::TempDir& d) { return d.write("bad.stl", malformedAscii); },
     2, "malformed",
     "malformed ASCII STL data (Found 2 vertices and 1 triangles), the model has no product; 1 "
     "\"facet\" line needs 3 \"vertex\" lines, and the file has 2: a facet somewhere has too few "
     "or too many",
     0, 0},
    {"programSource",
     [](const stltest::TempDir& d) { return d.write("cube.py.stl", programSource); }, 2,
     "malformed",
     "malformed ASCII STL data at line 1 (expected \"solid\"), the model has no product; its "
     "first line is \"cube_stl = \\\"\\\"\\\"solid cube\"",
     0, 0},
    {"facetShortOfACorner",
     [](const stltest::TempDir& d) { return d.write("short.stl", facetShortOfACorner); }, 2,
     "malformed",
     "malformed ASCII STL data at line 13 (expected \"vertex\"), the model has no product; line 13 "
     "is \"endloop\"",
     1, 5},
    {"binaryWithoutFacets",
     [](const stltest::TempDir& d) { return d.write("none.stl", stltest::binaryStl({})); }, 2,
     "malformed", "malformed binary STL data (the file holds no facets), the model has no product",
     0, 0},
    // Regular files of size 0 that hold text: the importer read them and found no "solid".
    {"procFile", [](const stltest::TempDir&) { return std::string("/proc/self/status"); }, 1,
     "not opened",
     "not an STL file: text without a \"solid\" line (error 4); the file system gives its size "
     "as 0 bytes, though it holds more"},
    // The report follows the reader's own rules. Its first word is "solidcube": no solid line,
    // and no title.
    {"solidRunIntoTheName",
     [](const stltest::TempDir& d) {
         return d.write("solidcube.stl",
                        "solidcube\n" +
                            stltest::asciiStl({stltest::unitFacet()}, "cube").substr(11));
     },
     2, "malformed",
     "malformed ASCII STL data at line 1 (expected \"solid\"), the model has no product; its first "
     "line is \"solidcube\"",
     0, 0, ""},
    // Lines are read in pieces of 79 bytes: names cut at 73 characters, and the rest of the first
    // line is a piece where "facet" is expected. The failure is the first solid's own, so
    // splitting the file would not help.
    {"namesLongerThanAPiece",
     [](const stltest::TempDir& d) { return d.write("long.stl", twoSolids(longA, longB)); }, 2,
     "malformed",
     "malformed ASCII STL data at line 1 (expected \"facet\"); the file holds 2 solids, \"" +
         longA.substr(0, 73) + "\" (lines 1-9) and \"" + longB.substr(0, 73) +
         "\" (lines 10-18), and the importer reads one, the model has no product; line 1 is 96 "
         "bytes long, and the importer reads lines in pieces of 79 bytes: the rest of the line "
         "stands where it wants the next one",
     0, 0, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
    // A failure inside the first of two solids: no suggestion to split.
    {"failureInTheFirstOfTwo",
     [](const stltest::TempDir& d) {
         return d.write("first-bad.stl",
                        malformedAscii + stltest::asciiStl({stltest::unitFacet()}, "two"));
     },
     2, "malformed",
     "malformed ASCII STL data (Found 5 vertices and 2 triangles); the file holds 2 solids, "
     "\"broken\" (lines 1-8) and \"two\" (lines 9-17), and the importer reads one, the model has "
     "no product; 2 \"facet\" lines need 6 \"vertex\" lines, and the file has 5: a facet somewhere "
     "has too few or too many",
     0, 0},
    // A zero byte ends the text of a line: "solid\0b" opens a second solid, with no name.
    {"zeroByteAfterSolid",
     [](const stltest::TempDir& d) {
         return d.write("zero.stl", twoSolids("a", "b", std::string("solid\0b", 7)));
     },
     2, "malformed",
     "malformed ASCII STL data: the file holds 2 solids, \"a\" (lines 1-9) and unnamed (lines "
     "10-18); the importer reads one solid a file and stopped reading at line 9, after the first, "
     "the model has no product; --split-solids imports each solid on its own",
     1, 3, "a"},
    // A binary title that begins with "solid", and a byte too many: read as ASCII, it holds no
    // facet; what it would need as binary STL is said as for a refusal of its size.
    {"binaryTitledSolidAByteTooLong",
     [](const stltest::TempDir& d) {
         return d.write("cad.stl", stltest::binaryStl({stltest::unitFacet(), stltest::unitFacet()},
                                                      "solid cube exported by a CAD") +
                                       "\n");
     },
     2, "malformed",
     "malformed ASCII STL data (Found 0 vertices and 0 triangles): binary bytes, read as ASCII for "
     "the \"solid\" in their first 84 bytes, the model has no product; as binary STL its facet "
     "count 2 needs 184 bytes, and it has 185",
     0, 0, "cube exported by a CAD"},
    // The first lines: what keeps the "solid" line from being first, or from the 84 bytes the
    // importer looks for the word in, named.
    {"blankLinesBeforeSolid",
     [](const stltest::TempDir& d) { return d.write("blank.stl", "\n\n" + unitSolid); }, 2,
     "malformed",
     "malformed ASCII STL data at line 1 (expected \"solid\"), the model has no product; the file "
     "begins with 2 blank lines before its \"solid\" line, and the importer wants the \"solid\" "
     "line first",
     0, 0},
    {"byteOrderMark",
     [](const stltest::TempDir& d) { return d.write("bom.stl", "\xef\xbb\xbf" + unitSolid); }, 2,
     "malformed",
     "malformed ASCII STL data at line 1 (expected \"solid\"), the model has no product; line 1 "
     "begins with a UTF-8 byte-order mark (EF BB BF) before its first word, which the importer "
     "does not skip",
     0, 0},
    {"firstLinePastTheLead",
     [](const stltest::TempDir& d) {
         return d.write("long.stl", std::string(90, 'x') + "\n" + unitSolid);
     },
     1, "not opened",
     "not an STL file: its first line is 90 bytes long, and the importer looks for \"solid\" in "
     "the first 84 only (error 4); a \"solid\" line follows at line 2, and the importer wants the "
     "\"solid\" line first"},
    {"blankLinesPastTheLead",
     [](const stltest::TempDir& d) {
         return d.write("blanks.stl", std::string(100, '\n') + unitSolid);
     },
     1, "not opened",
     "not an STL file: it begins with 100 blank lines, and the importer looks for \"solid\" in "
     "the first 84 bytes only (error 4); a \"solid\" line follows at line 101, and the importer "
     "wants the \"solid\" line first"},
    {"facetBeforeTheSolid",
     [](const stltest::TempDir& d) { return d.write("facet.stl", unitFacetLines + unitSolid); }, 1,
     "not opened",
     "not an STL file: text whose first 84 bytes hold no \"solid\" (error 4); it begins "
     "\"facet normal 0 0 1\"; a \"solid\" line follows at line 8, and the importer wants the "
     "\"solid\" line first"},
    // A "solid" line of 80 bytes: the importer reads lines in pieces of 79.
    {"solidLineOf80Bytes",
     [](const stltest::TempDir& d) {
         return d.write("name.stl",
                        stltest::asciiStl({stltest::unitFacet()}, std::string(74, 'n')));
     },
     2, "malformed",
     "malformed ASCII STL data at line 1 (expected \"facet\"), the model has no product; line 1 is "
     "80 bytes long, and the importer reads lines in pieces of 79 bytes: the rest of the line "
     "stands where it wants the next one",
     0, 0, "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn"},
    // The first 60 bytes are shown, and "..." only where the line goes on: not after a line of
    // exactly 60 bytes, nor after the last line of an 84-byte file.
    {"firstLineOf60Bytes",
     [](const stltest::TempDir& d) {
         return d.write("sixty.stl", std::string(60, 'a') + "\n" + std::string(40, 'b') + "\n");
     },
     1, "not opened",
     "not an STL file: text without a \"solid\" line (error 4); it begins \"" +
         std::string(60, 'a') + "\""},
    {"textOf84BytesWithoutSolid",
     [](const stltest::TempDir& d) {
         return d.write("short.stl", std::string(30, '\n') + std::string(54, 'b'));
     },
     1, "not opened",
     "not an STL file: text without a \"solid\" line (error 4); it begins \"" +
         std::string(54, 'b') + "\""},
    // Kinds of file that are not STL, told apart from a cut binary file.
    {"gzip",
     [](const stltest::TempDir& d) {
         return d.write("part.stl.stl", "\x1f\x8b\x08\x00" + std::string(196, '\x80'));
     },
     1, "not opened",
     "not an STL file: gzip-compressed data (error 4); decompressed (gunzip), it may be STL"},
    {"utf16Text", [](const stltest::TempDir& d) { return d.write("wide.stl", utf16(unitSolid)); },
     1, "not opened",
     "not an STL file: UTF-16 text (little-endian), where ASCII STL is 8-bit text (error 4); it "
     "begins \"solid x\""},
    // Every ASCII failure names its line, and what the line holds.
    {"vertexWithAComma",
     [](const stltest::TempDir& d) {
         std::string text = unitSolid;
         text.replace(text.find("vertex 1 0 0"), 12, "vertex 1,5 0 0");
         return d.write("comma.stl", text);
     },
     2, "malformed",
     "malformed ASCII STL data at line 5 (not enough vertices), the model has no product; line 5 "
     "is \"      vertex 1,5 0 0\", and a \"vertex\" line needs three numbers, written with a "
     "decimal point, not a comma",
     0, 1},
    {"asciiCutShort",
     [](const stltest::TempDir& d) {
         return d.write("cut.stl", unitSolid.substr(0, unitSolid.find("endsolid")) +
                                       unitFacetLines.substr(0, unitFacetLines.find("vertex")));
     },
     2, "malformed",
     "malformed ASCII STL data (Found 3 vertices and 2 triangles), the model has no product; the "
     "file ends at line 11 inside its last facet, without an \"endsolid\" line: it looks cut short",
     0, 0},
    {"asciiCutInAFacet",
     [](const stltest::TempDir& d) {
         const std::string two = stltest::asciiStl({stltest::unitFacet(), stltest::unitFacet()});
         return d.write("cut.stl", two.substr(0, two.rfind("    endloop")));
     },
     2, "malformed",
     "malformed ASCII STL data at line 13 (expected \"endloop\"), the model has no product; the "
     "file ends at line 13, inside a facet: it looks cut short",
     2, 6},
    {"facetAfterEndsolid",
     [](const stltest::TempDir& d) { return d.write("stray.stl", unitSolid + unitFacetLines); }, 2,
     "malformed",
     "malformed ASCII STL data at line 9 (number of expected vertices doesn't match (6 versus 3)), "
     "the model has no product; the reader stopped at the end of the solid, and lines 10-16, "
     "after solid 1, hold 1 facet outside any solid",
     1, 3},
    // A binary title that begins with "solid", and a size a whole record and more off its count.
    {"binaryTitledSolidFarFromItsCount",
     [](const stltest::TempDir& d) {
         return d.write("cad.stl", stltest::binaryStl({stltest::unitFacet(), stltest::unitFacet()},
                                                      "solid cube") +
                                       std::string(60, '\0'));
     },
     2, "malformed",
     "malformed ASCII STL data (Found 0 vertices and 0 triangles): binary bytes, read as ASCII for "
     "the \"solid\" in their first 84 bytes, the model has no product; as binary STL its facet "
     "count 2 needs 184 bytes, and it has 244",
     0, 0, "cube"},
    // The solids of a file listed, up to eight of them.
    {"eightSolids", [](const stltest::TempDir& d) { return d.write("8.stl", solidsOfOneFacet(8)); },
     2, "malformed", solidsListed(8), 1, 3, "s1"},
    {"nineSolids", [](const stltest::TempDir& d) { return d.write("9.stl", solidsOfOneFacet(9)); },
     2, "malformed", solidsListed(9), 1, 3, "s1"},
    // Counts beyond what the importer's mesh can count in an int: refused unread, so quickly.
    {"binaryVerticesBeyondInt",
     [](const stltest::TempDir& d) { return sparseBinary(d, "big.stl", 715827883u); }, 3,
     "too large",
     "too large: 715827883 facets exceed what the importer can hold (at most 715827882), the "
     "model has no product",
     0, 0},
    {"binaryCountBeyondInt",
     [](const stltest::TempDir& d) { return sparseBinary(d, "big.stl", 0x80000000u); }, 3,
     "too large",
     "too large: 2147483648 facets exceed what the importer can hold (at most 715827882), the "
     "model has no product",
     0, 0},
};

void PrintTo(const BadInput& c, std::ostream* out) {
    *out << c.name;
}

// How the text report's outcome line begins for each outcome the JSON names.
std::string outcomeInText(const std::string& outcome) {
    if (outcome == "not opened")
        return "not imported: ";
    if (outcome == "internal error")
        return "internal error: ";
    return "model without product: ";
}

class BadInputTest : public ::testing::TestWithParam<BadInput> {
protected:
    stltest::TempDir scratch;
};

TEST_P(BadInputTest, OneLineSaysWhatWentWrong) {
    const BadInput& c = GetParam();
    const std::string path = c.make(scratch);
    const auto run = runTool({path}, scratch);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, "stlio: " + path + ": " + c.what + "\n");
    EXPECT_THAT(run.out, StartsWith(path + "\n"));
    EXPECT_THAT(run.out, HasSubstr("  outcome         " + outcomeInText(c.outcome)));
    if (c.trianglesRead >= 0)
        EXPECT_THAT(run.out,
                    HasSubstr("  triangles read  " + std::to_string(c.trianglesRead) + "\n"));
    else
        EXPECT_THAT(run.out, Not(HasSubstr("triangles read")));
}

TEST_P(BadInputTest, JsonCarriesTheFailure) {
    const BadInput& c = GetParam();
    const std::string path = c.make(scratch);
    const auto run = runTool({"--json", path}, scratch);
    EXPECT_EQ(run.status, c.status);
    // The failure line still goes to standard error; the importer's log lines do not.
    EXPECT_EQ(run.err, "stlio: " + path + ": " + c.what + "\n");
    const auto doc = nlohmann::json::parse(run.out);
    EXPECT_EQ(doc["exitStatus"], c.status);
    const auto& file = doc["files"][0];
    EXPECT_EQ(file["exitStatus"], c.status);
    EXPECT_EQ(file["outcome"], c.outcome);
    EXPECT_THAT(c.what, StartsWith(file["error"]["reason"].get<std::string>()));
    // The importer's code as the line gives it, 0 where the line names none.
    std::smatch code;
    const std::string line = c.what;
    EXPECT_EQ(file["error"]["code"], std::regex_search(line, code, std::regex(R"(\(error (\d+))"))
                                         ? std::stoi(code[1])
                                         : 0);
    // A hint follows the reason, the importer's code and message on the line, and stands apart
    // in JSON.
    std::string rest = c.what.substr(file["error"]["reason"].get<std::string>().size());
    rest = std::regex_replace(
        rest, std::regex(R"(^(, the model has no product)?( \(error [^)]*\))?)"), "");
    if (rest.empty())
        EXPECT_FALSE(file["error"].contains("hint"));
    else
        EXPECT_EQ("; " + file["error"].value("hint", std::string()), rest);
    EXPECT_FALSE(file.contains("mesh"));
    if (c.trianglesRead >= 0) {
        EXPECT_EQ(file["trianglesRead"], c.trianglesRead);
        EXPECT_EQ(file["verticesRead"], c.verticesRead);
    } else {
        EXPECT_FALSE(file.contains("trianglesRead"));
    }
    if (c.title) {
        EXPECT_EQ(file["header"], c.title);
    }
}

// On a terminal that shows the report and standard error together, the failure is told once:
// the outcome line carries what the failure line would, and no failure line follows.
TEST_P(BadInputTest, OnATerminalTheFailureIsToldOnce) {
    const BadInput& c = GetParam();
    const std::string path = c.make(scratch);
    const auto run = stltool::runToolOnTerminal({"-q", path});
    EXPECT_EQ(run.status, c.status);
    std::string told = c.what;
    if (const std::size_t at = told.find(", the model has no product"); at != std::string::npos)
        told.erase(at, std::string(", the model has no product").size());
    EXPECT_THAT(run.out,
                HasSubstr("  outcome         " + outcomeInText(c.outcome) + told + "\r\n"));
    EXPECT_THAT(run.out, Not(HasSubstr("stlio: " + path)));
}

INSTANTIATE_TEST_SUITE_P(Inputs, BadInputTest, ::testing::ValuesIn(badInputs),
                         [](const auto& info) { return std::string(info.param.name); });

// A file under /sys that the file system sizes at a page or more and that holds one short line;
// empty when there is none here.
std::string shortSysFile() {
    for (const char* path : {"/sys/kernel/mm/transparent_hugepage/enabled",
                             "/sys/kernel/mm/transparent_hugepage/defrag",
                             "/sys/devices/system/cpu/online", "/sys/power/state"}) {
        struct stat info {};
        const std::size_t held = stltool::readWhole(path).size();
        if (::stat(path, &info) == 0 && info.st_size >= 84 && held > 0 && held < 84)
            return path;
    }
    return {};
}

TEST(BadInput, SysFileIsTooShortByWhatItHolds) {
    const std::string path = shortSysFile();
    if (path.empty())
        GTEST_SKIP() << "no short /sys file sized as a page here";
    stltest::TempDir scratch;
    const auto run = runTool({path}, scratch);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "stlio: " + path + ": too short: " + std::to_string(stltool::readWhole(path).size()) +
                  " bytes, where STL needs at least 84 (error 1: Initialization error.)\n");
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define STLIO_TEST_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define STLIO_TEST_UNDER_ASAN 1
#endif

TEST(BadInput, OutOfMemoryIsAnInternalErrorInTextAndJson) {
#ifdef STLIO_TEST_UNDER_ASAN
    GTEST_SKIP() << "the sanitizer reserves more address space than the limit allows";
#endif
    stltest::TempDir scratch;
    // 20 million facets want 720 MB of corners at once; the program may map 512 MB in all.
    const std::string path = sparseBinary(scratch, "huge.stl", 20'000'000u);
    const rlim_t limit = 512ull << 20;
    const auto text = stltool::runToolLimited({path}, scratch, limit);
    EXPECT_EQ(text.status, 3);
    EXPECT_EQ(text.err, "stlio: " + path + ": out of memory\n");
    EXPECT_THAT(text.out, HasSubstr("  outcome         internal error: out of memory\n"));

    const auto json = stltool::runToolLimited({"--json", path}, scratch, limit);
    EXPECT_EQ(json.status, 3);
    EXPECT_EQ(json.err, text.err);
    const auto doc = nlohmann::json::parse(json.out);
    const auto& file = doc["files"][0];
    EXPECT_EQ(file["outcome"], "internal error");
    EXPECT_EQ(file["exitStatus"], 3);
    EXPECT_EQ(file["error"]["reason"], "out of memory");
    EXPECT_EQ(file["error"]["code"], 0) << "the importer gave no code: it did not return";
}

TEST(BadInput, UnreadableFileIsNamedSo) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    stltest::TempDir scratch;
    const std::string path = scratch.write("locked.stl", stltest::asciiStl({stltest::unitFacet()}));
    ::chmod(path.c_str(), 0);
    const auto run = runTool({path}, scratch);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "stlio: " + path +
                  ": cannot be read (Permission denied) (error 1: Initialization error.)\n");
}

TEST(BadInput, HighestStatusOfSeveralFilesApplies) {
    stltest::TempDir scratch;
    const std::string good = scratch.write("good.stl", stltest::asciiStl(stltest::cubeFacets()));
    const std::string bad = scratch.write("bad.stl", malformedAscii);
    const std::string missing = scratch.path("missing.stl");

    struct Case {
        std::vector<std::string> files;
        int status;
    };
    const Case cases[] = {
        {{good, good}, 0},   {{good, missing}, 1},      {{missing, good}, 1},
        {{bad, missing}, 2}, {{missing, bad, good}, 2},
    };
    for (const Case& c : cases) {
        const auto run = runTool(c.files, scratch);
        EXPECT_EQ(run.status, c.status) << ::testing::PrintToString(c.files);
        // Every file is reported, the good ones in full, each failure in one line of its own.
        for (const std::string& file : c.files)
            EXPECT_THAT(run.out, HasSubstr(file + "\n"));
        const auto errors = stltool::linesOf(run.err);
        EXPECT_EQ(errors.size(), static_cast<std::size_t>(std::count_if(
                                     c.files.begin(), c.files.end(),
                                     [&](const std::string& f) { return f != good; })));
    }
}

struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    const char* says;
};

const UsageCase usageCases[] = {
    {"unknownOption", {"--bogus"}, "--bogus"},
    {"toleranceNotANumber", {"--tolerance", "abc"}, "'abc' is not a number"},
    {"toleranceNegative", {"--tolerance", "-1"}, "not a finite number of 0 or more"},
    {"toleranceNaN", {"--tolerance", "nan"}, "not a finite number of 0 or more"},
    {"toleranceTrailingText", {"--tolerance", "0.1mm"}, "'0.1mm' is not a number"},
    {"toleranceMissing", {"--tolerance"}, "--tolerance"},
    {"toleranceBeyondFloat", {"--tolerance", "1e39"}, "'1e39' is beyond the float range"},
    {"toleranceWithoutMerge",
     {"--no-merge", "--tolerance", "0.1", "part.stl"},
     "--tolerance with --no-merge: no vertices are merged"},
};

void PrintTo(const UsageCase& c, std::ostream* out) {
    *out << c.name;
}

class UsageTest : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageTest, WrongCommandLineIsStatus64) {
    stltest::TempDir scratch;
    const auto run = runTool(GetParam().args, scratch);
    EXPECT_EQ(run.status, 64);
    EXPECT_EQ(run.out, "");
    EXPECT_THAT(run.err, StartsWith("stlio: "));
    EXPECT_THAT(run.err, HasSubstr(GetParam().says));
    EXPECT_THAT(run.err, HasSubstr("Run 'stlio --help' for the options."));
}

INSTANTIATE_TEST_SUITE_P(Arguments, UsageTest, ::testing::ValuesIn(usageCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
