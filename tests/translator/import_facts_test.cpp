// What an import tells its host about the file (getFacts), and the import of an open source:
// a byte range of a descriptor, read in place.

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <znBase/Progress.h>

#include "import_fixtures.h"
#include "stlErrorText.h"
#include "stlErrors.h"

namespace stltest {
namespace {

using znTranslatorStl::stlFacts;
using znTranslatorStl::stlFailure;
using znTranslatorStl::stlForm;
using znTranslatorStl::stlSolid;

std::string cubeAscii(const std::string& name) {
    return asciiStl(cubeFacets(), name);
}

// A solid whose "endsolid" line is `endsolid NAME`, as several-solid files write them.
std::string solidText(const std::string& name, int facets) {
    std::vector<Facet> some = cubeFacets();
    some.resize(static_cast<std::size_t>(facets));
    return asciiStl(some, name);
}

std::string binaryWithZeroNormal(const std::string& title) {
    std::vector<Facet> facets = cubeFacets();
    facets[3].normal = {-0.0f, 0.0f, 0.0f};
    return binaryStl(facets, title);
}

struct FactsCase {
    const char* name;
    std::string bytes;
    int code; // the import's error: 0 once the file was opened
    stlForm form;
    stlFailure failure;
    std::string message; // the failure's log text
    std::string title;
    std::int64_t facetsStored;
    std::int64_t zeroNormals;
    std::int64_t failureLine; // 0: no place
    std::vector<std::string> solidNames;
};

std::ostream& operator<<(std::ostream& out, const FactsCase& c) {
    return out << c.name;
}

const std::string longName(90, 'n');

std::vector<FactsCase> factsCases() {
    const std::string two = solidText("a", 2) + solidText("b", 3);
    std::string binaryLookingAscii =
        binaryStl({unitFacet(), unitFacet()}, "solid cube exported by a CAD") + "x";
    return {
        {"AsciiComplete",
         cubeAscii("cube"),
         0,
         stlForm::ascii,
         stlFailure::none,
         "",
         "cube",
         12,
         0,
         0,
         {"cube"}},
        {"TitleBeforeACarriageReturn",
         "solid Part 7\r\n" + cubeAscii("x").substr(8),
         0,
         stlForm::ascii,
         stlFailure::none,
         "",
         "Part 7",
         12,
         0,
         0,
         {"Part 7"}},
        {"BinaryTitleAndZeroNormal",
         binaryWithZeroNormal(std::string("cube\0by X ", 10)),
         0,
         stlForm::binary,
         stlFailure::none,
         "",
         std::string("cube\0by X", 9),
         12,
         1,
         0,
         {}},
        // The reader's first word is "solidcube": no solid line, so no title.
        {"SolidRunIntoTheName",
         "solidcube\n" + cubeAscii("x").substr(8),
         0,
         stlForm::ascii,
         stlFailure::expectedSolid,
         "expected \"solid\".",
         "",
         0,
         0,
         1,
         {}},
        // The reader stops at the first "endsolid": the count of the whole file does not match.
        {"TwoSolids",
         two,
         0,
         stlForm::ascii,
         stlFailure::verticesDiffer,
         "number of expected vertices doesn't match (15 versus 6)",
         "a",
         2,
         0,
         16,
         {"a", "b"}},
        // A zero byte ends the text of a line: the second solid has no name.
        {"ZeroByteAfterSolid",
         solidText("a", 1) + std::string("solid\0b\n", 8) + solidText("c", 1).substr(8),
         0,
         stlForm::ascii,
         stlFailure::verticesDiffer,
         "number of expected vertices doesn't match (6 versus 3)",
         "a",
         1,
         0,
         9,
         {"a", ""}},
        // Lines are read in pieces of 79 bytes: the name is cut, and the rest of the line is a
        // piece of its own where "facet" is expected.
        {"NameLongerThanAPiece",
         solidText(longName, 1) + solidText(longName, 1),
         0,
         stlForm::ascii,
         stlFailure::expectedFacet,
         "expected \"facet\".",
         longName.substr(0, 73),
         0,
         0,
         1,
         {longName.substr(0, 73), longName.substr(0, 73)}},
        {"BinaryTitleSizeOffByOne",
         binaryLookingAscii,
         0,
         stlForm::ascii,
         stlFailure::countMismatch,
         "Found 0 vertices and 0 triangles.",
         "cube exported by a CAD",
         0,
         0,
         0,
         {"cube exported by a CAD"}},
        {"MissingNumber",
         "solid p\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0\nvertex 0 1 0\n"
         "endloop\nendfacet\nendsolid p\n",
         0,
         stlForm::ascii,
         stlFailure::notEnoughVertices,
         "not enough vertices.",
         "p",
         0,
         0,
         5,
         {"p"}},
        {"TooShort",
         std::string(46, 's'),
         1,
         stlForm::undecided,
         stlFailure::tooShort,
         "",
         "",
         0,
         0,
         0,
         {}},
        {"NoFacets",
         binaryStl({}, "empty"),
         0,
         stlForm::binary,
         stlFailure::noFacets,
         "",
         "empty",
         0,
         0,
         0,
         {}},
    };
}

class ImportFacts : public ::testing::TestWithParam<FactsCase> {};

TEST_P(ImportFacts, TellWhatTheReaderMet) {
    const FactsCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.write("part.stl", c.bytes);
    LogCapture log;
    znTranslatorStl::stlImport importer;
    importer.importSTL(filenameOf(path));
    const stlFacts& facts = importer.getFacts();
    EXPECT_EQ(importer.getError(), c.code);
    EXPECT_EQ(facts.form, c.form);
    EXPECT_EQ(facts.failure, c.failure);
    EXPECT_EQ(facts.message, c.message);
    EXPECT_EQ(facts.title, c.title);
    EXPECT_EQ(facts.facetsStored, c.facetsStored);
    EXPECT_EQ(facts.cornersStored / 3, c.facetsStored);
    EXPECT_EQ(facts.zeroNormalFacets, c.zeroNormals);
    EXPECT_EQ(facts.failureLine, c.failureLine);
    EXPECT_EQ(facts.size, c.bytes.size());
    EXPECT_EQ(facts.lead, c.bytes.substr(0, 84));
    std::vector<std::string> names;
    for (const stlSolid& solid : facts.solids)
        names.push_back(solid.name);
    EXPECT_EQ(names, c.solidNames);
    // The message is the text of the first error line the log got.
    if (c.form == stlForm::ascii && c.failure != stlFailure::none) {
        std::string first;
        for (const std::string& line : log.lines)
            if (line.starts_with("STL file error: ") && first.empty())
                first = line;
        EXPECT_EQ(first, "STL file error: " + c.message + "\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ImportFacts, ::testing::ValuesIn(factsCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The solids' places: lines from 1, byte ranges that hold each solid whole, and an unclosed
// solid running to the piece before the next.
TEST(ImportFacts, SolidsHaveTheirLinesAndBytes) {
    const std::string first = solidText("a", 1), second = solidText("b", 2);
    const std::string unclosed = "solid c\nfacet normal 0 0 1\n";
    const std::string bytes = first + unclosed + second;
    TempDir dir;
    znTranslatorStl::stlImport importer;
    LogCapture log;
    importer.importSTL(filenameOf(dir.write("three.stl", bytes)));
    const std::vector<stlSolid>& solids = importer.getFacts().solids;
    ASSERT_EQ(solids.size(), 3u);
    const std::uint64_t secondAt = first.size() + unclosed.size();
    const struct {
        std::uint64_t firstByte, endByte;
        std::int64_t firstLine, lastLine;
        bool closed;
    } want[] = {{0, first.size(), 1, 9, true},
                {first.size(), secondAt, 10, 11, false},
                {secondAt, bytes.size(), 12, 12 + 15, true}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(solids[i].firstByte, want[i].firstByte) << i;
        EXPECT_EQ(solids[i].endByte, want[i].endByte) << i;
        EXPECT_EQ(solids[i].firstLine, want[i].firstLine) << i;
        EXPECT_EQ(solids[i].lastLine, want[i].lastLine) << i;
        EXPECT_EQ(solids[i].closed, want[i].closed) << i;
    }
}

struct OpeningCase {
    const char* name;
    int code;
    stlFailure failure;
    znTranslatorStl::stlFileKind kind;
};

TEST(ImportFacts, TellWhyAFileWasNotOpened) {
    using Kind = znTranslatorStl::stlFileKind;
    TempDir dir;
    const std::string text = dir.write("level.txt", std::string(100, 'x'));
    const struct {
        std::string path;
        int code;
        stlFailure failure;
        Kind kind;
    } cases[] = {
        {"", znTranslatorStl::STL_ERR_NO_FILE, stlFailure::noName, Kind::unknown},
        {dir.path("missing.stl"), znTranslatorStl::STL_ERR_NO_FILE, stlFailure::noFile,
         Kind::missing},
        {dir.path(""), znTranslatorStl::STL_ERR_INIT, stlFailure::notRegular, Kind::directory},
        {"/dev/null", znTranslatorStl::STL_ERR_INIT, stlFailure::notRegular, Kind::device},
        {text, znTranslatorStl::STL_ERR_FORMAT, stlFailure::unknownForm, Kind::regular},
    };
    for (const auto& c : cases) {
        LogCapture log;
        znTranslatorStl::stlImport importer;
        EXPECT_FALSE(importer.importSTL(filenameOf(c.path))) << c.path;
        EXPECT_EQ(importer.getError(), c.code) << c.path;
        EXPECT_EQ(importer.getFacts().failure, c.failure) << c.path;
        EXPECT_EQ(importer.getFacts().kind, c.kind) << c.path;
        EXPECT_EQ(std::string(importer.getImportErrorMessage().c_str()),
                  znTranslatorStl::stlErrorText(c.code))
            << c.path;
    }
    LogCapture log;
    znTranslatorStl::stlImport importer;
    importer.importSTL(filenameOf(text));
    EXPECT_EQ(importer.getFacts().message, "Unable to determine the file format for " + text);
}

// Each solid of a several-solid file imports in place from its byte range, under the name the
// host gives; the descriptor's offset is neither used nor moved.
TEST(SourceImport, EachSolidOfAFileInPlace) {
    const std::string bytes = solidText("a", 2) + solidText("b", 3);
    TempDir dir;
    const std::string path = dir.write("two.stl", bytes);
    std::vector<stlSolid> solids;
    {
        LogCapture log;
        znTranslatorStl::stlImport importer;
        importer.importSTL(filenameOf(path));
        solids = importer.getFacts().solids;
    }
    ASSERT_EQ(solids.size(), 2u);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::lseek(fd, 7, SEEK_SET), 7);
    const int facets[] = {2, 3};
    for (std::size_t i = 0; i < 2; ++i) {
        LogCapture log;
        znTranslatorStl::stlImport importer;
        const znTranslatorStl::stlSource source{fd, solids[i].firstByte,
                                                solids[i].endByte - solids[i].firstByte};
        const auto model =
            importer.importSTL(source, filenameOf("shown/solid-" + solids[i].name + ".stl"));
        ASSERT_TRUE(model);
        EXPECT_EQ(importer.getError(), 0);
        EXPECT_EQ(model->modelProduct.getNumProductShapes(), 1);
        EXPECT_EQ(importer.getFacts().facetsStored, facets[i]);
        EXPECT_EQ(importer.getFacts().title, solids[i].name);
        EXPECT_NE(
            log.joined().find("Importing ASCII STL file shown/solid-" + solids[i].name + ".stl\n"),
            std::string::npos)
            << log.joined();
    }
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 7);
    EXPECT_EQ(::fcntl(fd, F_GETFD), FD_CLOEXEC) << "the descriptor stays open";
    ::close(fd);
}

// A binary file tells its form by the range's length, wherever the range starts; a file held
// in memory (as standard input may be) imports like any other.
TEST(SourceImport, BinaryRangeInMemory) {
    const std::string cube = binaryStl(cubeFacets(), "cube");
    const std::string bytes = std::string(100, 'j') + cube + std::string(30, 'j');
    const int fd = ::memfd_create("stdin", MFD_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    LogCapture log;
    znTranslatorStl::stlImport importer;
    const auto model = importer.importSTL({fd, 100, cube.size()}, filenameOf("<stdin>"));
    ASSERT_TRUE(model);
    EXPECT_EQ(model->modelProduct.getNumProductShapes(), 1);
    EXPECT_EQ(importer.getFacts().form, stlForm::binary);
    EXPECT_EQ(importer.getFacts().facetsStored, 12);
    EXPECT_EQ(importer.getFacts().title, "cube");
    // The whole descriptor is no binary file: its size fits no count, and it holds no "solid".
    importer.importSTL({fd, 0, bytes.size()}, filenameOf("<stdin>"));
    EXPECT_EQ(importer.getError(), znTranslatorStl::STL_ERR_FORMAT);
    // Read whole through a duplicate of the descriptor, whose offset is put back.
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), static_cast<off_t>(bytes.size()));
    ::close(fd);
}

// The reading reports the bytes read to the host's progress object, over both passes of an
// ASCII file, rising to the total.
TEST(SourceImport, ReadingReportsProgress) {
    const std::string ascii = cubeAscii("cube"), binary = binaryStl(cubeFacets());
    TempDir dir;
    for (const auto& [bytes, passes] : {std::pair{ascii, 2}, std::pair{binary, 1}}) {
        const std::string path = dir.write("p.stl", bytes);
        std::vector<std::pair<long long, long long>> reports;
        znUtil::Progress::setHandler([&](const char* task, long long done, long long total) {
            if (std::string(task) == "read STL file")
                reports.emplace_back(done, total);
        });
        LogCapture log;
        znTranslatorStl::stlImport importer;
        importer.importSTL(filenameOf(path));
        znUtil::Progress::setHandler({});
        ASSERT_GE(reports.size(), 2u);
        const long long total = passes * static_cast<long long>(bytes.size());
        EXPECT_EQ(reports.front(), std::make_pair(0LL, total));
        EXPECT_EQ(reports.back(), std::make_pair(total, total));
        for (std::size_t i = 1; i < reports.size(); ++i)
            EXPECT_LE(reports[i - 1].first, reports[i].first);
    }
}

} // namespace
} // namespace stltest
