// Opening and format detection: the 84-byte lead block, the binary size test, the two "solid"
// tests, the header text, the log lines and what is left open.

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "ascii_fixtures.h"
#include "descriptor_count.h"
#include "import_fixtures.h"

namespace stltest {
namespace {

// Writes small STL files into a temporary directory, opens them through an importer and checks the
// decision, the error code, the header text, the log lines and the number of open descriptors. A
// table of cases drives the main test; separate tests take entries that cannot be opened, the
// flags of the stream, files past 4 GiB, the product name and the hand-over to the reader. An
// importer gets its filename first, then openSTLFile, then processSTLFile where reading is tested,
// and closeSTLFile last. A failed opening must leave no stream and no descriptor behind.
enum class Logged { nothing, binary, ascii, unknown };

// One input file and the state the importer must show after opening it. The expected values are
// checked for failed openings too, so a refused file still needs its isBinary, triangleCount and
// header filled in.
struct OpenCase {
    const char* name;
    std::string bytes;
    int importError; // 0: the opening succeeds
    bool isBinary;
    int triangleCount;
    std::string header;
};

// GoogleTest prints a parameter with this operator and would otherwise dump its raw bytes. It is
// found through the type's namespace, so it has to stay beside OpenCase.
std::ostream& operator<<(std::ostream& out, const OpenCase& c) {
    return out << c.name;
}

// The title must be exactly 80 bytes for the count to land at offset 80; nothing here checks it.
// The count goes in low byte first, so 0x44434241 reads as "ABCD" in the file.
std::string withCount(const std::string& title80, std::uint32_t count) {
    std::string out = title80;
    appendLE32(out, count);
    return out;
}

std::string upper(std::string text) {
    // Changes only a to z, whatever the locale, so line feeds, digits and the length of the text
    // stay as they were.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; });
    return text;
}

// These strings are built at start-up in the order they are written, and openCases copies from
// them, so they must stay above it.
const std::string oneFacet = binaryStl({unitFacet()}, "part");
const std::string solidTitled = binaryStl({unitFacet()}, "solid part");
const std::string asciiText = minimalSolid();
// 4 + 76 = 80 bytes with no zero byte, so the header text goes on into the count. Four spaces as
// the count are stripped with the padding; a count of 1 puts \x01 after the padding, which then
// stays.
const std::string padded = "part" + std::string(76, ' ');

// A binary file must measure 84 + 50 * count bytes: one facet gives 134. At 133 or 135 bytes the
// size test fails and the "solid" tests decide: found means ASCII, not found means error 4. Fewer
// than 84 bytes is error 1, with isBinary still true and the header empty.
const OpenCase openCases[] = {
    {"BinarySizeFits", oneFacet, 0, true, 1, "part"},
    {"Exactly84BytesCountZero", binaryStl({}, "empty"), 0, true, 0, "empty"},
    {"BinaryTitleStartingWithSolid", solidTitled, 0, true, 1, "solid part"},
    {"OneByteMoreWithSolid", solidTitled + "x", 0, false, 0, "solid part"},
    {"OneByteMoreWithoutSolid", oneFacet + "x", 4, false, 0, "part"},
    {"OneByteLessWithSolid", solidTitled.substr(0, solidTitled.size() - 1), 0, false, 0,
     "solid part"},
    {"OneByteLessWithoutSolid", oneFacet.substr(0, oneFacet.size() - 1), 4, false, 0, "part"},
    {"AsciiSolid", asciiText, 0, false, 0, asciiText.substr(0, 84)},
    {"SolidAfterLeadingSpaces", "   " + asciiText, 0, false, 0, ("   " + asciiText).substr(0, 84)},
    {"SolidInsideTheText", "exported solid\n" + std::string(80, '#'), 0, false, 0,
     "exported solid\n" + std::string(69, '#')},
    {"CapitalSolidWithName", upper(asciiText), 4, false, 0, upper(asciiText).substr(0, 84)},
    {"CapitalSolidThenZero", std::string("SOLID\0", 6) + std::string(90, 'x'), 0, false, 0,
     "SOLID"},
    {"MixedCaseSolidThenZero", std::string("SoLiD\0", 6) + std::string(90, 'x'), 0, false, 0,
     "SoLiD"},
    {"CapitalSolidNameThenZero", std::string("SOLID x\0", 8) + std::string(90, 'x'), 4, false, 0,
     "SOLID x"},
    // 80 title bytes without a zero: the header takes the count bytes up to the first zero.
    {"HeaderRunsIntoCount", binaryStl({unitFacet()}, std::string(80, 'A')), 0, true, 1,
     std::string(80, 'A') + "\x01"},
    {"HeaderTakesAll84Bytes", withCount(std::string(80, 'A'), 0x44434241u), 4, false, 0,
     std::string(80, 'A') + "ABCD"},
    {"TrailingSpacesStripped", withCount(padded, 0x20202020u) + std::string(20, ' '), 4, false, 0,
     "part"},
    {"SpacesBeforeCountBytesKept", binaryStl({unitFacet()}, padded), 0, true, 1, padded + "\x01"},
    {"Only83Bytes", asciiText.substr(0, 83), 1, true, 0, ""},
    {"EmptyFile", "", 1, true, 0, ""},
};

class Opening : public testing::TestWithParam<OpenCase> {};

TEST_P(Opening, DecisionHeaderAndLog) {
    const OpenCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.write("case.stl", c.bytes);
    ExposedImport importer;
    importer.filename = filenameOf(path);
    // Counted after the case file is written and before the opening, so that any difference comes
    // from the importer.
    const int descriptors = openDescriptors();
    LogCapture log;
    const bool opened = importer.openSTLFile();

    EXPECT_EQ(opened, c.importError == 0);
    EXPECT_EQ(importer.importError, c.importError);
    EXPECT_EQ(importer.isBinary, c.isBinary);
    EXPECT_EQ(importer.triangleCount, c.triangleCount);
    // Built from the pointer and the length together, so a length that ran past the first zero
    // byte would show as a mismatch.
    EXPECT_EQ(std::string(importer.header.c_str(), importer.header.length()), c.header);
    // Stays empty for error 1: a file too short for the lead block is refused without a log line.
    std::vector<std::string> expected;
    if (opened)
        expected.push_back(c.isBinary ? importingBinary(path) : importingAscii(path));
    else if (c.importError == 4)
        expected.push_back(unknownFormat(path));
    EXPECT_EQ(log.lines, expected);

    if (opened) {
        ASSERT_NE(importer.file, nullptr);
        EXPECT_EQ(std::ftell(importer.file), 84) << "positioned after the lead block";
        ASSERT_TRUE(importer.productName);
        EXPECT_STREQ(importer.productName->asUTF8(), "case");
        EXPECT_EQ(openDescriptors(), descriptors + 1);
        importer.closeSTLFile();
    } else {
        EXPECT_EQ(importer.file, nullptr);
        EXPECT_FALSE(importer.productName);
    }
    EXPECT_EQ(openDescriptors(), descriptors);
}

// GoogleTest accepts only letters, digits and underscores in these names and wants them unique,
// which binds OpenCase::name.
INSTANTIATE_TEST_SUITE_P(Cases, Opening, testing::ValuesIn(openCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Names that never get to the opening of a stream, and entries that are no regular file: a
// FIFO without a writer would block an ordinary open for ever.
TEST(OpeningRefused, NamesAndEntriesThatAreNoFile) {
    TempDir dir;
    const std::string fifo = dir.path("pipe.stl");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = dir.path("folder.stl");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string unreadable = dir.write("locked.stl", asciiText);
    ::chmod(unreadable.c_str(), 0);
    // Permission bits do not stop root, so the locked file's expected error becomes 0 and the loop
    // skips that entry.
    const bool root = ::geteuid() == 0; // root reads it anyway

    struct Refused {
        std::string path;
        // 3 is for a name that leads to nothing, 1 for an entry that exists but is no regular file
        // or may not be read.
        int importError;
    } cases[] = {
        {"", 3},          {dir.path("missing.stl"), 3}, {fifo, 1}, {folder, 1},
        {"/dev/null", 1}, {unreadable, root ? 0 : 1},
    };
    for (const Refused& c : cases) {
        if (c.importError == 0)
            continue;
        ExposedImport importer;
        importer.filename = filenameOf(c.path);
        const int descriptors = openDescriptors();
        LogCapture log;
        EXPECT_FALSE(importer.openSTLFile()) << c.path;
        EXPECT_EQ(importer.importError, c.importError) << c.path;
        EXPECT_EQ(log.lines, std::vector<std::string>{}) << c.path;
        EXPECT_EQ(importer.file, nullptr) << c.path;
        EXPECT_EQ(openDescriptors(), descriptors) << c.path;
    }
}

// The stream of a regular file is blocking again, and its descriptor is not inherited.
TEST(OpeningStream, BlockingAndCloseOnExec) {
    TempDir dir;
    ExposedImport importer;
    importer.filename = filenameOf(dir.write("part.stl", asciiText));
    ASSERT_TRUE(importer.openSTLFile());
    // The two flags live apart: O_NONBLOCK belongs to the open file and is read with F_GETFL,
    // FD_CLOEXEC to the descriptor and is read with F_GETFD.
    const int fd = ::fileno(importer.file);
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    importer.closeSTLFile();
    EXPECT_EQ(importer.file, nullptr);
    importer.closeSTLFile(); // a second call finds nothing to close
}

// Sizes past 2 GiB and 4 GiB are compared in 64 bits. The files are sparse: only the lead
// block is written.
TEST(OpeningLargeFiles, BinarySizeTestIn64Bits) {
    TempDir dir;
    // The sizes come to 2,150,000,084 and 4,500,000,084 bytes, just past 2^31 and 2^32. In 32 bits
    // the first would turn negative as a signed value and the second would wrap to 205,032,788.
    for (const std::uint32_t count : {43'000'000u, 90'000'000u}) {
        const std::string path = dir.write("large.stl", binaryStl({}, "large", count));
        // The ull suffix makes the product 64 bits wide; in 32 bits the larger count would
        // overflow before the assignment.
        const std::uint64_t size = 84 + 50ull * count;
        ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(size)), 0);
        ExposedImport importer;
        importer.filename = filenameOf(path);
        LogCapture log;
        ASSERT_TRUE(importer.openSTLFile()) << count;
        EXPECT_TRUE(importer.isBinary) << count;
        EXPECT_EQ(importer.triangleCount, static_cast<int>(count));
        importer.closeSTLFile();

        // The same file one byte longer is no binary file, and has no "solid".
        ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(size + 1)), 0);
        ExposedImport longer;
        longer.filename = filenameOf(path);
        EXPECT_FALSE(longer.openSTLFile()) << count;
        EXPECT_EQ(longer.importError, 4);
    }
}

// Only the last extension goes; the earlier dot belongs to the name.
TEST(OpeningName, ProductNameIsTheBaseTrunk) {
    TempDir dir;
    ExposedImport importer;
    importer.filename = filenameOf(dir.write("bracket.v2.stl", asciiText));
    ASSERT_TRUE(importer.openSTLFile());
    EXPECT_STREQ(importer.productName->asUTF8(), "bracket.v2");
    importer.closeSTLFile();
}

// The stream is rewound, its indicators cleared, before the chosen reader runs.
TEST(ProcessFile, RewindsAndRunsTheChosenReader) {
    TempDir dir;
    for (const std::string& bytes : {oneFacet, asciiText}) {
        ExposedImport importer;
        importer.filename = filenameOf(dir.write("part.stl", bytes));
        ASSERT_TRUE(importer.openSTLFile());
        // The seek has to come before the read, since fseek itself clears the end-of-file
        // indicator.
        std::fseek(importer.file, 0, SEEK_END);
        std::fgetc(importer.file); // sets end of file
        EXPECT_EQ(importer.processSTLFile(), 0);
        // Both inputs hold a single facet, so either reader must deliver three vertices; one
        // starting from the end of the stream would find none.
        EXPECT_EQ(importer.vertexCount, 3);
        EXPECT_EQ(importer.mesh->getNumVertices(), 3);
        importer.closeSTLFile();
    }
}

} // namespace
} // namespace stltest
