// The tool's words for a failed import follow the importer's code and what its reader left,
// not the size the file system gives: the cases where the two part ways.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include <znBase/AppOutput.h>

#include "FailureReason.h"
#include "ToolImport.h"
#include "import_fixtures.h"
#include "mesh_builder.h"

namespace {

using stlio::Outcome;

// What the file becomes after the importer opened it and before its reader reads the facets.
struct ChangeCase {
    const char* name;
    void (*change)(const std::string& path);
    int trianglesRead;
    Outcome outcome;
    const char* reason;
};

void overwriteCount(const std::string& path, std::uint32_t count) {
    std::FILE* file = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(file, nullptr);
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(count), static_cast<unsigned char>(count >> 8),
        static_cast<unsigned char>(count >> 16), static_cast<unsigned char>(count >> 24)};
    std::fseek(file, 80, SEEK_SET);
    std::fwrite(bytes, 1, 4, file);
    std::fclose(file);
}

const ChangeCase changeCases[] = {
    // The facets read before the end are the ones counted, not the header's.
    {"cutShort", [](const std::string& path) { ::truncate(path.c_str(), 84 + 2 * 50 + 7); }, 2,
     Outcome::Malformed,
     "malformed binary STL data (the file ended after 2 of the 4 facets its header counts)"},
    // The reader refuses the new count as too large, whatever the opening read.
    {"countPastWhatTheMeshHolds", [](const std::string& path) { overwriteCount(path, 715827883); },
     0, Outcome::TooLarge,
     "too large: the facet count, 4 when the file was opened, had grown beyond what the importer "
     "can hold (at most 715827882) when it was read"},
    {"countGrownByOne", [](const std::string& path) { overwriteCount(path, 5); }, 4,
     Outcome::Malformed,
     "malformed binary STL data (the file ended after 4 of the 5 facets its header counts)"},
    {"countZeroed", [](const std::string& path) { overwriteCount(path, 0); }, 0, Outcome::Malformed,
     "malformed binary STL data (the facet count, 4 when the file was opened, was none the "
     "reader could take when it was read)"},
};

TEST(FailureReason, BinaryChangedAfterOpeningFollowsWhatTheReaderDid) {
    for (const ChangeCase& c : changeCases) {
        stltest::TempDir dir;
        const stltest::Facet unit = stltest::unitFacet();
        const std::string path =
            dir.write("part.stl", stltest::binaryStl({unit, unit, unit, unit}));
        // The opening line comes after the size test and before the facets are read.
        znOS::AppOutput::getInstance()->message.setHandler([&](const char* text) {
            if (std::string_view(text).starts_with("Importing binary"))
                c.change(path);
        });
        stlio::ToolImport importer;
        const auto model = importer.importSTL(stltest::filenameOf(path));
        znOS::AppOutput::getInstance()->message.setHandler({});
        ASSERT_TRUE(model) << c.name;
        ASSERT_TRUE(importer.readBinary()) << c.name;
        EXPECT_EQ(importer.trianglesRead(), c.trianglesRead) << c.name;
        EXPECT_EQ(importer.headerFacets(), 4) << c.name;

        stlio::FileReport report;
        report.binary = true;
        report.trianglesRead = importer.trianglesRead();
        const auto why = stlio::explainNoProduct(
            report, {importer.headerFacets(), importer.meshDropped(), importer.meshFacets()}, {});
        EXPECT_EQ(why.outcome, c.outcome) << c.name;
        EXPECT_EQ(why.reason, c.reason) << c.name;
    }
}

struct NoProductCase {
    const char* name;
    bool binary;
    long long headerFacets; // as the opening and the reader both read it
    long long stored;
    std::vector<std::string> log;
    Outcome outcome;
    const char* reason;
    std::string lead = {};
    const char* hint = "";
};

TEST(FailureReason, NoProductIsMalformedOrTooLarge) {
    const NoProductCase cases[] = {
        {"asciiWithErrorLine",
         false,
         0,
         0,
         {"STL file error: expected \"outer\"."},
         Outcome::Malformed,
         "malformed ASCII STL data (expected \"outer\")"},
        // The reader wants a "solid" line first: the one the file has instead, quoted.
        {"asciiFirstLineNotSolid",
         false,
         0,
         0,
         {"STL file error: expected \"solid\"."},
         Outcome::Malformed,
         "malformed ASCII STL data (expected \"solid\")",
         "\n  cube_stl = \"\"\"solid cube\r\n  facet normal 0 0 1\n",
         "its first line is \"cube_stl = \\\"\\\"\\\"solid cube\""},
        // A first line past what is shown: cut on a character boundary, and so marked.
        {"asciiFirstLineLong",
         false,
         0,
         0,
         {"STL file error: expected \"solid\"."},
         Outcome::Malformed,
         "malformed ASCII STL data (expected \"solid\")",
         std::string(59, 'a') + "\xc3\xa9\tsolid" + std::string(17, 'b'),
         "its first line is \"" /* 59 a */
         "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\"..."},
        // The ASCII reader's only silent failure: counts past an int.
        {"asciiSilent",
         false,
         0,
         0,
         {"Importing ASCII STL file big.stl"},
         Outcome::TooLarge,
         "too large: its facets or vertices exceed what the importer can hold (at most "
         "2147483647 of each)"},
        {"binaryNoFacets",
         true,
         0,
         0,
         {},
         Outcome::Malformed,
         "malformed binary STL data (the file holds no facets)"},
        {"binaryLargestThatFits",
         true,
         715827882,
         7,
         {},
         Outcome::Malformed,
         "malformed binary STL data (the file ended after 7 of the 715827882 facets its header "
         "counts)"},
        {"binaryVerticesPastInt",
         true,
         715827883,
         0,
         {},
         Outcome::TooLarge,
         "too large: 715827883 facets exceed what the importer can hold (at most 715827882)"},
        {"binaryAllBits",
         true,
         4294967295,
         0,
         {},
         Outcome::TooLarge,
         "too large: 4294967295 facets exceed what the importer can hold (at most 715827882)"},
    };
    for (const NoProductCase& c : cases) {
        stlio::FileReport report;
        report.binary = c.binary;
        report.trianglesRead = c.stored;
        report.log = c.log;
        const stlio::BinaryRead read{c.headerFacets, false,
                                     c.headerFacets > 0 ? c.headerFacets : -1};
        const auto why = stlio::explainNoProduct(report, read, c.lead);
        EXPECT_EQ(why.outcome, c.outcome) << c.name;
        EXPECT_EQ(why.reason, c.reason) << c.name;
        EXPECT_EQ(why.hint, c.hint) << c.name;
    }
}

// The first 84 bytes of a binary file announcing `count` facets.
std::string binaryLead(std::uint32_t count) {
    return stltest::binaryStl({}, "lead", count);
}

struct RefusalCase {
    const char* name;
    stlio::FileProbe::Kind kind;
    long long sizeGiven; // by the file system
    int code;
    std::string lead; // as a read finds it now
    const char* reason;
    const char* hint;
};

TEST(FailureReason, RefusalFollowsTheCodeAndTheBytesRead) {
    using enum stlio::FileProbe::Kind;
    const RefusalCase cases[] = {
        // Files under /proc: size 0, text enough for the importer to look for "solid".
        {"textOfSizeZero", Regular, 0, 4, "Name:\tstlio\n" + std::string(72, 'x'),
         "not an STL file: text without a \"solid\" line",
         "the file system gives its size as 0 bytes, though it holds more"},
        // Text gets no binary hint, whatever its bytes would count as binary STL.
        {"textOfAGameLevel", Regular, 55680, 4,
         "\r\n// level \"Dust\"\r\n" + std::string(64, '=') + "\n",
         "not an STL file: text without a \"solid\" line", "it begins \"// level \\\"Dust\\\"\""},
        {"textInOneLongLine", Regular, 3000, 4, std::string(84, 'x'),
         "not an STL file: text without a \"solid\" line",
         "it begins \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\"..."},
        // The 84 bytes end inside a character: still text.
        {"textCutInACharacter", Regular, 3000, 4, std::string(83, 'y') + "\xc3",
         "not an STL file: text without a \"solid\" line",
         "it begins \"yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy\"..."},
        // The word in capitals: the importer looks for it in lower case only.
        {"solidInCapitals", Regular, 300, 4,
         "SOLID    \n  FACET NORMAL 0 0 1\n" + std::string(54, ' '),
         "not an STL file: the importer needs \"solid\" in lower case in the first 84 bytes, and "
         "found \"SOLID\"",
         ""},
        // Binary bytes with the word after their first zero byte, where the importer stops.
        {"solidAfterAZero", Regular, 300, 4, std::string(10, '\0') + "solid" + std::string(69, 'x'),
         "not an STL file: its size does not fit binary STL and its first 84 bytes hold no "
         "\"solid\"",
         "as binary STL its facet count 2021161080 needs 101058054084 bytes, and it has 300 (room "
         "for 4 whole facets)"},
        // Files under /sys: a page by the file system, a short line by a read.
        {"shortTextOfAPage", Regular, 4096, 1, "always [madvise] never\n",
         "too short: 23 bytes, where STL needs at least 84", ""},
        {"emptySolidOfAPage", Regular, 4096, 1, "solid\nendsolid\n",
         "too short: 15 bytes, where STL needs at least 84",
         "an empty solid is shorter than the 84 bytes the importer needs"},
        {"nothingToRead", Regular, 0, 1, "", "empty file, where STL needs at least 84 bytes", ""},
        // The importer could not read 84 bytes that are there now: no count to reason from.
        {"readFailedWhereBytesAreNow", Regular, 184, 1, binaryLead(2), "could not be read", ""},
        {"sizeFitsTheCountNow", Regular, 184, 4, binaryLead(2),
         "not an STL file: its size does not fit binary STL and its first 84 bytes hold no "
         "\"solid\"",
         ""},
        {"sizeMissesTheCount", Regular, 200, 4, binaryLead(2),
         "not an STL file: its size does not fit binary STL and its first 84 bytes hold no "
         "\"solid\"",
         "as binary STL its facet count 2 needs 184 bytes, and it has 200"},
        {"goneSinceTheLook", Regular, 200, 3, "", "no such file", ""},
        // A file made where the look found none: the bytes there now, not "no such file".
        {"madeSinceTheLook", Missing, 0, 1, "solid\n",
         "too short: 6 bytes, where STL needs at least 84",
         "an empty solid is shorter than the 84 bytes the importer needs"},
        {"directory", Directory, 0, 1, "", "is a directory, not a file", ""},
    };
    for (const RefusalCase& c : cases) {
        stlio::FileProbe probe;
        probe.kind = c.kind;
        probe.size = c.sizeGiven;
        const auto why = stlio::explainRefusal(probe, c.code, c.lead);
        EXPECT_EQ(why.reason, c.reason) << c.name;
        EXPECT_EQ(why.hint, c.hint) << c.name;
    }
}

} // namespace
