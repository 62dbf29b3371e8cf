// The tool's words for a failed import follow the importer's code and what its reader left,
// not the size the file system gives: the cases where the two part ways.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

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

// A binary file that loses its last facets after the importer measured it: the facets read
// before the end are the ones counted, not the header's.
TEST(FailureReason, BinaryCutAfterOpeningCountsTheFacetsStored) {
    stltest::TempDir dir;
    const stltest::Facet unit = stltest::unitFacet();
    const std::string path = dir.write("cut.stl", stltest::binaryStl({unit, unit, unit, unit}));
    // The opening line comes after the size test and before the facets are read.
    znOS::AppOutput::getInstance()->message.setHandler([&](const char* text) {
        if (std::string_view(text).starts_with("Importing binary")) {
            EXPECT_EQ(::truncate(path.c_str(), 84 + 2 * 50 + 7), 0);
        }
    });
    stlio::ToolImport importer;
    const auto model = importer.importSTL(stltest::filenameOf(path));
    znOS::AppOutput::getInstance()->message.setHandler({});
    ASSERT_TRUE(model);
    ASSERT_TRUE(importer.readBinary());
    EXPECT_EQ(importer.trianglesRead(), 2);
    EXPECT_EQ(importer.verticesRead(), 6);
    EXPECT_EQ(importer.headerFacets(), 4);

    stlio::FileReport report;
    report.binary = true;
    report.trianglesRead = importer.trianglesRead();
    const auto why = stlio::explainNoProduct(report, importer.headerFacets());
    EXPECT_EQ(why.outcome, Outcome::Malformed);
    EXPECT_EQ(
        why.reason,
        "malformed binary STL data (the file ended after 2 of the 4 facets its header counts)");
}

struct NoProductCase {
    const char* name;
    bool binary;
    long long headerFacets;
    long long stored;
    std::vector<std::string> log;
    Outcome outcome;
    const char* reason;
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
        const auto why = stlio::explainNoProduct(report, c.headerFacets);
        EXPECT_EQ(why.outcome, c.outcome) << c.name;
        EXPECT_EQ(why.reason, c.reason) << c.name;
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
        {"textOfSizeZero", Regular, 0, 4, std::string(84, 'x'),
         "not an STL file: its size does not fit binary STL and its first 84 bytes hold no "
         "\"solid\"",
         "the file system gives its size as 0 bytes, though it holds more"},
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
