// The tool's words for a failed import follow what the import learnt about its file (its facts)
// and the importer's code: the cases no file on its own can make, or that need a close look.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include <znBase/AppOutput.h>

#include <stlImport.h>

#include "FailureReason.h"
#include "import_fixtures.h"
#include "mesh_builder.h"

namespace {

using stlio::Outcome;
using znTranslatorStl::stlFacts;
using znTranslatorStl::stlFailure;
using znTranslatorStl::stlForm;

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
    // A new count the reader cannot hold is too large, though the opening's was not.
    {"countPastWhatTheMeshHolds", [](const std::string& path) { overwriteCount(path, 715827883); },
     0, Outcome::TooLarge,
     "too large: the facet count, 4 when the file was opened, had grown beyond what the importer "
     "can hold (at most 715827882) when it was read"},
    // A count of 2^31 or more reads as none.
    {"countPastAnInt", [](const std::string& path) { overwriteCount(path, 0x80000000u); }, 0,
     Outcome::Malformed,
     "malformed binary STL data (the facet count, 4 when the file was opened, was none the "
     "reader could take when it was read)"},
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
        znTranslatorStl::stlImport importer;
        const auto model = importer.importSTL(stltest::filenameOf(path));
        znOS::AppOutput::getInstance()->message.setHandler({});
        ASSERT_TRUE(model) << c.name;
        const stlFacts& facts = importer.getFacts();
        ASSERT_EQ(facts.form, stlForm::binary) << c.name;
        EXPECT_EQ(facts.facetsStored, c.trianglesRead) << c.name;
        EXPECT_EQ(facts.binaryCount, 4u) << c.name;
        const auto why = stlio::explainNoProduct(facts);
        EXPECT_EQ(why.outcome, c.outcome) << c.name;
        EXPECT_EQ(why.reason, c.reason) << c.name;
    }
}

struct NoProductCase {
    const char* name;
    stlFacts facts; // as the import left them
    Outcome outcome;
    const char* reason;
    const char* hint = "";
};

// The facts of an ASCII import that failed with the log line `message`, of a file of `size`
// bytes (the lead's, by default) that begins with `lead`.
stlFacts asciiFailure(stlFailure failure, std::string message, std::string lead = {},
                      std::uint64_t size = 0) {
    stlFacts facts;
    facts.form = stlForm::ascii;
    facts.failure = failure;
    facts.message = std::move(message);
    facts.lead = std::move(lead);
    facts.size = size > 0 ? size : facts.lead.size();
    // The opening reads the count after the title of every file of 84 bytes or more.
    if (facts.lead.size() >= 84)
        std::memcpy(&facts.binaryCount, facts.lead.data() + 80, 4);
    return facts;
}

// The 84 bytes that open a binary file of `count` facets titled "solid part".
std::string solidTitledLead(std::uint32_t count) {
    return stltest::binaryStl({}, "solid part", count);
}

const char* const nothingFound = "Found 0 vertices and 0 triangles.";
const char* const binaryReadAsAscii =
    "malformed ASCII STL data (Found 0 vertices and 0 triangles): binary bytes, read as ASCII "
    "for the \"solid\" in their first 84 bytes";

// The facts with the failure placed at line `line` of their source.
stlFacts placed(stlFacts facts, std::int64_t line) {
    facts.failureLine = line;
    facts.failureByte = 0;
    return facts;
}

// The facts of a binary import of a file announcing `count` facets, `stored` of them read into a
// mesh sized for `expected`.
stlFacts binaryFailure(std::uint32_t count, std::int64_t expected, std::int64_t stored) {
    stlFacts facts;
    facts.form = stlForm::binary;
    facts.binaryCount = count;
    facts.facetsExpected = expected;
    facts.facetsStored = stored;
    return facts;
}

// What the tool read again of the source: the failing line, counted in the file where the
// source is a solid of it, and what the line shows.
TEST(FailureReason, PlacedFailuresNameTheirLineInTheFile) {
    struct Case {
        const char* name;
        stlio::SourceLook look;
        const char* reason;
        const char* hint;
    };
    const stlFacts facts =
        placed(asciiFailure(stlFailure::notEnoughVertices, "not enough vertices."), 3);
    // The look of a source from line `first` of its file to `last` (0: the whole file), the
    // failing line as `failed`.
    const auto look = [](long long first, long long last, stlio::LineAround failed, bool isLast) {
        stlio::SourceLook look;
        look.firstLine = first;
        look.lastLine = last;
        look.solidOfFile = last > 0;
        look.failed = std::move(failed);
        look.failedIsLast = isLast;
        return look;
    };
    const Case cases[] = {
        {"wholeFile", look(1, 0, {"vertex 1 2", false, 0, 10}, false),
         "malformed ASCII STL data at line 3 (not enough vertices)",
         "line 3 is \"vertex 1 2\", and a \"vertex\" line needs three numbers"},
        {"solidFromLine10", look(10, 12, {"vertex 1 2", false, 0, 10}, true),
         "malformed ASCII STL data at line 12 (not enough vertices)",
         "the solid ends at line 12, inside a facet: it looks cut short"},
        // A copy of a solid ends in line feeds the solid does not have: the line is its last.
        {"pastTheSolid", look(10, 11, {"", false, 0, 0}, true),
         "malformed ASCII STL data at line 11 (not enough vertices)",
         "the solid ends at line 11, inside a facet: it looks cut short"},
        {"restOfALongLine", look(1, 0, {"1 2", false, 79, 82}, false),
         "malformed ASCII STL data at line 3 (not enough vertices)",
         "line 3 is 82 bytes long, and the importer reads lines in pieces of 79 bytes: the rest "
         "of the line stands where it wants the next one"},
    };
    for (const Case& c : cases) {
        const auto why = stlio::explainNoProduct(facts, c.look);
        EXPECT_EQ(why.reason, c.reason) << c.name;
        EXPECT_EQ(why.hint, c.hint) << c.name;
    }
}

TEST(FailureReason, NoProductIsMalformedOrTooLarge) {
    const NoProductCase cases[] = {
        {"asciiWithErrorLine", asciiFailure(stlFailure::expectedOuter, "expected \"outer\"."),
         Outcome::Malformed, "malformed ASCII STL data (expected \"outer\")"},
        // The reader wants a "solid" line first: the one the file has instead, quoted.
        {"asciiFirstLineNotSolid",
         asciiFailure(stlFailure::expectedSolid, "expected \"solid\".",
                      "\n  cube_stl = \"\"\"solid cube\r\n  facet normal 0 0 1\n"),
         Outcome::Malformed, "malformed ASCII STL data (expected \"solid\")",
         "its first line is \"cube_stl = \\\"\\\"\\\"solid cube\""},
        // A first line past what is shown: cut on a character boundary, and so marked.
        {"asciiFirstLineLong",
         asciiFailure(stlFailure::expectedSolid, "expected \"solid\".",
                      std::string(59, 'a') + "\xc3\xa9\tsolid" + std::string(17, 'b')),
         Outcome::Malformed, "malformed ASCII STL data (expected \"solid\")",
         "its first line is \"" /* 59 a */
         "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\"..."},
        // Binary bytes read as ASCII for the "solid" of their title: said so, with what the file
        // would need as binary STL, as a refusal of its size says it, however far off it is.
        {"binaryReadAsAsciiCutInItsLastRecord",
         asciiFailure(stlFailure::countMismatch, nothingFound, solidTitledLead(2), 183),
         Outcome::Malformed, binaryReadAsAscii,
         "as binary STL its facet count 2 needs 184 bytes, and it has 183 (room for 1 whole "
         "facet)"},
        {"binaryReadAsAsciiAByteTooMany",
         asciiFailure(stlFailure::countMismatch, nothingFound, solidTitledLead(2), 185),
         Outcome::Malformed, binaryReadAsAscii,
         "as binary STL its facet count 2 needs 184 bytes, and it has 185"},
        {"binaryReadAsAsciiARecordTooMany",
         asciiFailure(stlFailure::countMismatch, nothingFound, solidTitledLead(2), 234),
         Outcome::Malformed, binaryReadAsAscii,
         "as binary STL its facet count 2 needs 184 bytes, and it has 234"},
        {"binaryReadAsAsciiFarFromItsCount",
         asciiFailure(stlFailure::countMismatch, nothingFound, solidTitledLead(1000), 185),
         Outcome::Malformed, binaryReadAsAscii,
         "as binary STL its facet count 1000 needs 50084 bytes, and it has 185 (room for 2 whole "
         "facets)"},
        // Text is read as text, whatever its bytes 80 to 84 would count.
        {"textNearItsCount",
         asciiFailure(stlFailure::countMismatch, nothingFound,
                      "solid part" + std::string(70, ' ') + "abc\n", 0x0a636261ull * 50 + 90),
         Outcome::Malformed, "malformed ASCII STL data (Found 0 vertices and 0 triangles)",
         "no line of the file begins with \"facet\" or \"vertex\""},
        // Where the facts place the failure, the words name the line; counted in the file where
        // the source is one of its solids.
        {"placedInASolid",
         placed(asciiFailure(stlFailure::expectedOuter, "expected \"outer\"."), 3),
         Outcome::Malformed, "malformed ASCII STL data at line 3 (expected \"outer\")"},
        // The ASCII reader's only silent failure: counts past an int.
        {"asciiSilent", asciiFailure(stlFailure::tooLarge, ""), Outcome::TooLarge,
         "too large: its facets or vertices exceed what the importer can hold (at most "
         "2147483647 of each)"},
        {"binaryNoFacets", binaryFailure(0, 0, 0), Outcome::Malformed,
         "malformed binary STL data (the file holds no facets)"},
        {"binaryLargestThatFits", binaryFailure(715827882, 715827882, 7), Outcome::Malformed,
         "malformed binary STL data (the file ended after 7 of the 715827882 facets its header "
         "counts)"},
        {"binaryVerticesPastInt", binaryFailure(715827883, 0, 0), Outcome::TooLarge,
         "too large: 715827883 facets exceed what the importer can hold (at most 715827882)"},
        {"binaryAllBits", binaryFailure(4294967295, 0, 0), Outcome::TooLarge,
         "too large: 4294967295 facets exceed what the importer can hold (at most 715827882)"},
    };
    for (const NoProductCase& c : cases) {
        const auto why = stlio::explainNoProduct(c.facts);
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
    stlFailure failure;
    long long sizeGiven; // by the file system
    int code;
    std::string lead; // as the opening read it
    const char* reason;
    const char* hint;
    znTranslatorStl::stlFileKind kind = znTranslatorStl::stlFileKind::regular;
    int systemError = 0;
};

TEST(FailureReason, RefusalFollowsTheFactsAndTheBytesRead) {
    using enum znTranslatorStl::stlFailure;
    using Kind = znTranslatorStl::stlFileKind;
    const RefusalCase cases[] = {
        // Files under /proc: size 0, text enough for the importer to look for "solid".
        {"textOfSizeZero", unknownForm, 0, 4, "Name:\tstlio\n" + std::string(72, 'x'),
         "not an STL file: text without a \"solid\" line",
         "the file system gives its size as 0 bytes, though it holds more"},
        // Text gets no binary hint, whatever its bytes would count as binary STL.
        {"textOfAGameLevel", unknownForm, 55680, 4,
         "\r\n// level \"Dust\"\r\n" + std::string(64, '=') + "\n",
         "not an STL file: text without a \"solid\" line", "it begins \"// level \\\"Dust\\\"\""},
        {"textInOneLongLine", unknownForm, 3000, 4, std::string(84, 'x'),
         "not an STL file: text without a \"solid\" line",
         "it begins \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\"..."},
        // The 84 bytes end inside a character: still text.
        {"textCutInACharacter", unknownForm, 3000, 4, std::string(83, 'y') + "\xc3",
         "not an STL file: text without a \"solid\" line",
         "it begins \"yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy\"..."},
        // The word in capitals: the importer looks for it in lower case only.
        {"solidInCapitals", unknownForm, 300, 4,
         "SOLID    \n  FACET NORMAL 0 0 1\n" + std::string(54, ' '),
         "not an STL file: the importer needs \"solid\" in lower case in the first 84 bytes, and "
         "found \"SOLID\"",
         ""},
        // Binary bytes with the word after their first zero byte, where the importer stops.
        {"solidAfterAZero", unknownForm, 300, 4,
         std::string(10, '\0') + "solid" + std::string(69, 'x'),
         "not an STL file: its size does not fit binary STL and its first 84 bytes hold no "
         "\"solid\"",
         "as binary STL its facet count 2021161080 needs 101058054084 bytes, and it has 300 (room "
         "for 4 whole facets)"},
        {"sizeMissesTheCount", unknownForm, 200, 4, binaryLead(2),
         "not an STL file: its size does not fit binary STL and its first 84 bytes hold no "
         "\"solid\"",
         "as binary STL its facet count 2 needs 184 bytes, and it has 200"},
        // The first line shown whole where the lead holds the whole file, cut where it goes on.
        {"textOf84BytesWhole", unknownForm, 84, 4, std::string(30, '\n') + std::string(54, 'b'),
         "not an STL file: text without a \"solid\" line",
         "it begins \"bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\""},
        {"textOf84BytesOfMore", unknownForm, 85, 4, std::string(30, '\n') + std::string(54, 'b'),
         "not an STL file: text without a \"solid\" line",
         "it begins \"bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\"..."},
        // Kinds of file cheap to tell by their first bytes, named in place of a binary hint.
        {"zip", unknownForm, 3000, 4, "PK\x03\x04" + std::string(80, '\x01'),
         "not an STL file: a zip archive (as a 3MF file is)", ""},
        {"xz", unknownForm, 3000, 4,
         std::string("\xfd"
                     "7zXZ\0",
                     6) +
             std::string(78, '\x01'),
         "not an STL file: xz-compressed data", "decompressed (unxz), it may be STL"},
        {"bzip2", unknownForm, 3000, 4, "BZh91AY&SY" + std::string(74, '\x01'),
         "not an STL file: bzip2-compressed data", "decompressed (bunzip2), it may be STL"},
        // Text that begins as bzip2 does is text.
        {"textBeginningAsBzip2", unknownForm, 3000, 4, "BZh9 notes\n" + std::string(73, ' '),
         "not an STL file: text without a \"solid\" line", "it begins \"BZh9 notes\""},
        {"png", unknownForm, 3000, 4, "\x89PNG\r\n\x1a\n" + std::string(76, '\0'),
         "not an STL file: a PNG image", ""},
        {"utf16BigEndianWithoutMark", unknownForm, 3000, 4,
         std::string("\0s\0o\0l\0i\0d\0 \0x\0\n", 16) + std::string(68, '\0'),
         "not an STL file: UTF-16 text (big-endian), where ASCII STL is 8-bit text",
         "it begins \"solid x\""},
        // Files under /sys: a page by the file system, a short line by a read.
        {"shortTextOfAPage", tooShort, 4096, 1, "always [madvise] never\n",
         "too short: 23 bytes, where STL needs at least 84", ""},
        {"emptySolidOfAPage", tooShort, 4096, 1, "solid\nendsolid\n",
         "too short: 15 bytes, where STL needs at least 84",
         "an empty solid is shorter than the 84 bytes the importer needs"},
        {"nothingToRead", tooShort, 0, 1, "", "empty file, where STL needs at least 84 bytes", ""},
        {"readFailed", readError, 184, 1, "", "could not be read", ""},
        {"missing", noFile, 0, 3, "", "no such file", "", Kind::missing, ENOENT},
        {"noName", noName, 0, 3, "", "no such file", "", Kind::unknown},
        // The look at the name failed, and not for want of a file.
        {"unexaminable", noFile, 0, 3, "", "cannot be examined (Permission denied)", "",
         Kind::missing, EACCES},
        {"unreadable", cannotOpen, 0, 1, "", "cannot be read (Permission denied)", "",
         Kind::regular, EACCES},
        {"directory", notRegular, 0, 1, "", "is a directory, not a file", "", Kind::directory},
        {"device", notRegular, 0, 1, "", "not a regular file (a device)", "", Kind::device},
    };
    for (const RefusalCase& c : cases) {
        stlFacts facts;
        facts.failure = c.failure;
        facts.kind = c.kind;
        facts.size = static_cast<std::uint64_t>(c.sizeGiven);
        facts.lead = c.lead;
        facts.systemError = c.systemError;
        // The opening reads the count after the title of every file of 84 bytes or more.
        if (c.lead.size() >= 84)
            std::memcpy(&facts.binaryCount, c.lead.data() + 80, 4);
        const auto why = stlio::explainRefusal(facts, c.code);
        EXPECT_EQ(why.reason, c.reason) << c.name;
        EXPECT_EQ(why.hint, c.hint) << c.name;
    }
}

} // namespace
