// Files the importer must refuse or survive without harm. Each row gives the file, the import
// error code, the exact log lines after the option lines ("{file}" stands for the path), the
// outcome, and for complete imports the mesh left after the default clean-up.

#include <bit>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include <znBase/ReferenceCount.h>

#include "descriptor_count.h"
#include "expected_messages.h"
#include "import_fixtures.h"
#include "import_outcome.h"

namespace {

using robustness::Outcome;
using stltest::asciiStl;
using stltest::binaryStl;
using stltest::Facet;
using stltest::unitFacet;

// SparseBinary: `bytes` is a binary lead block, and the file is made as long as its count needs
// by a hole, so that counts no written file could match are tried through the opening.
enum class Kind { Bytes, SparseBinary, Missing, Directory, Fifo, Unreadable, Device };

struct BadInput {
    std::string name;
    Kind kind;
    std::string bytes;
    int error;
    Outcome outcome;
    std::vector<std::string> lines;
    int vertices = -1; // after clean-up, complete imports only; -1: not checked
    int triangles = -1;
};

const float nan = std::numeric_limits<float>::quiet_NaN();
const float inf = std::numeric_limits<float>::infinity();

std::string binaryLine() {
    return stltest::importingBinary("{file}");
}
std::string asciiLine() {
    return stltest::importingAscii("{file}");
}
std::string formatLine() {
    return stltest::unknownFormat("{file}");
}
using stltest::found;
using stltest::triangleMismatch;
using stltest::vertexMismatch;

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Two facets that share an edge and whose third corners are non-finite: an unmerged vertex
// each, so four vertices and two distinct triangles remain after the clean-up.
std::vector<Facet> sharedEdgeWith(float odd) {
    const Facet f = {{0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {odd, 0, 0}};
    return {f, f};
}

// A binary facet whose twelve floats are given as raw bit patterns.
std::string binaryBits(const std::vector<std::uint32_t>& words, const std::string& title) {
    std::string out = binaryStl({}, title, 1);
    for (std::uint32_t w : words)
        stltest::appendLE32(out, w);
    out += std::string(2, '\0');
    return out;
}

// A facet and its copy moved by 1e-9 across zero on the other axes, at an x where the merge's
// cells (four tolerances wide for edges this short) lie between 2^51 and 2^52 cells from the
// origin. The copy must merge onto the facet and then go as a duplicate.
std::vector<Facet> farOutCopies() {
    const float x = std::bit_cast<float>(0x51A7C5B0u); // about 9.0072e10
    return {{{1, 0, 0}, {x, 1e-30f, 0}, {x, 5e-5f, 0}, {x, 0, 5e-5f}},
            {{1, 0, 0}, {x, -1e-9f, 0}, {x, 5e-5f, -1e-9f}, {x, -1e-9f, 5e-5f}}};
}

std::string solidLineOf(int length, const std::string& eol = "\n") {
    return "solid " + std::string(static_cast<std::size_t>(length) - 6, 'x') + eol;
}

// `start` followed by " 0" up to 10,000 characters: every piece after the first begins with
// the word "0", so no piece repeats the keyword of the line.
std::string longLine(const std::string& start) {
    std::string line = start;
    while (line.size() < 10000)
        line += " 0";
    return line;
}

std::string withoutFirstLine(const std::string& text) {
    return text.substr(text.find('\n') + 1);
}

std::vector<BadInput> badInputs() {
    const Facet unit = unitFacet();
    const Facet other = {{0, 0, 1}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const std::string ascii = asciiStl({unit});
    // A "solid" line read in two pieces: the second is no "facet", so nothing is stored.
    const std::vector<std::string> splitSolidLine = {asciiLine(),
                                                     "STL file error: expected \"facet\".\n",
                                                     vertexMismatch(3, 0), triangleMismatch(1, 0)};
    std::vector<BadInput> rows = {
        {"empty", Kind::Bytes, "", 1, Outcome::Refused, {}},
        {"missing", Kind::Missing, "", 3, Outcome::Refused, {}},
        {"directory", Kind::Directory, "", 1, Outcome::Refused, {}},
        {"fifo", Kind::Fifo, "", 1, Outcome::Refused, {}},
        {"device", Kind::Device, "", 1, Outcome::Refused, {}},
        {"unreadable", Kind::Unreadable, ascii, 1, Outcome::Refused, {}},
        {"header_only_count_0", Kind::Bytes, binaryStl({}), 0, Outcome::Skeleton, {binaryLine()}},
        {"header_only_count_0_solid_title",
         Kind::Bytes,
         binaryStl({}, "solid x"),
         0,
         Outcome::Skeleton,
         {binaryLine()}},
        {"binary_one_byte_extra",
         Kind::Bytes,
         binaryStl({unit}) + '\0',
         4,
         Outcome::Refused,
         {formatLine()}},
        {"binary_one_byte_short",
         Kind::Bytes,
         binaryStl({unit, other}).substr(0, 183),
         4,
         Outcome::Refused,
         {formatLine()}},
        {"binary_solid_title_one_byte_extra",
         Kind::Bytes,
         binaryStl({unit}, "solid x") + '\0',
         0,
         Outcome::Skeleton,
         {asciiLine(), found(0, 0)}},
        {"binary_solid_title_one_byte_short",
         Kind::Bytes,
         binaryStl({unit, other}, "solid x").substr(0, 183),
         0,
         Outcome::Skeleton,
         {asciiLine(), found(0, 0)}},
        {"binary_solid_title_size_fits",
         Kind::Bytes,
         binaryStl({unit, other}, "solid by exporter"),
         0,
         Outcome::Complete,
         {binaryLine()},
         4,
         2},
        {"binary_title_without_zero",
         Kind::Bytes,
         binaryStl({unit}, std::string(80, 't')),
         0,
         Outcome::Complete,
         {binaryLine()},
         3,
         1},
        {"binary_far_out_copies",
         Kind::Bytes,
         binaryStl(farOutCopies()),
         0,
         Outcome::Complete,
         {binaryLine()},
         3,
         1},
        {"binary_nan_corners",
         Kind::Bytes,
         binaryStl(sharedEdgeWith(nan)),
         0,
         Outcome::Complete,
         {binaryLine()},
         4,
         2},
        {"binary_inf_corners",
         Kind::Bytes,
         binaryStl(sharedEdgeWith(-inf)),
         0,
         Outcome::Complete,
         {binaryLine()},
         4,
         2},
        // Bit patterns: a quiet NaN normal, a signalling NaN, +inf and -inf corners.
        {"binary_nan_inf_bits",
         Kind::Bytes,
         binaryBits(
             {0x7FC00000, 0, 0x3F800000, 0, 0, 0, 0x7F800001, 0, 0, 0xFF800000, 0x7F800000, 0},
             "bits"),
         0,
         Outcome::Complete,
         {binaryLine()},
         3,
         1},
        {"binary_nan_normal",
         Kind::Bytes,
         binaryStl({{{nan, nan, nan}, unit.v1, unit.v2, unit.v3}}),
         0,
         Outcome::Complete,
         {binaryLine()},
         3,
         1},
        {"ascii_nan_corners",
         Kind::Bytes,
         asciiStl(sharedEdgeWith(nan)),
         0,
         Outcome::Complete,
         {asciiLine()},
         4,
         2},
        {"ascii_inf_corners",
         Kind::Bytes,
         asciiStl(sharedEdgeWith(inf)),
         0,
         Outcome::Complete,
         {asciiLine()},
         4,
         2},
        // Every spelling the C library reads as NaN or infinity, normal included.
        {"ascii_nan_inf_spellings",
         Kind::Bytes,
         "solid s\nfacet normal nan inf -inf\nouter loop\nvertex NaN 0 0\nvertex INF 0 0\n"
         "vertex -Infinity +infinity -nan\nendloop\nendfacet\nfacet normal 0 0 1\nouter loop\n"
         "vertex NaN 0 0\nvertex INF 0 0\nvertex -Infinity 0 1\nendloop\nendfacet\nendsolid s\n",
         0,
         Outcome::Complete,
         {asciiLine()},
         6,
         2},
        {"ascii_overflowing_numbers",
         Kind::Bytes,
         replaceAll(ascii, "vertex 1 0 0", "vertex 1e39 -1e39 1e-50"),
         0,
         Outcome::Complete,
         {asciiLine()},
         3,
         1},
        {"solid_line_78",
         Kind::Bytes,
         solidLineOf(78) + withoutFirstLine(ascii),
         0,
         Outcome::Complete,
         {asciiLine()},
         3,
         1},
        {"solid_line_78_crlf", Kind::Bytes, solidLineOf(78, "\r\n") + withoutFirstLine(ascii), 0,
         Outcome::Skeleton, splitSolidLine},
        {"solid_line_79", Kind::Bytes, solidLineOf(79) + withoutFirstLine(ascii), 0,
         Outcome::Skeleton, splitSolidLine},
        {"solid_line_80", Kind::Bytes, solidLineOf(80) + withoutFirstLine(ascii), 0,
         Outcome::Skeleton, splitSolidLine},
        {"solid_line_10000", Kind::Bytes, solidLineOf(10000) + withoutFirstLine(ascii), 0,
         Outcome::Skeleton, splitSolidLine},
        // The pieces after the first start with "0": not the "outer" that must follow "facet".
        {"facet_line_10000",
         Kind::Bytes,
         replaceAll(ascii, "facet normal 0 0 1", longLine("facet normal")),
         0,
         Outcome::Skeleton,
         {asciiLine(), "STL file error: expected \"outer\".\n", vertexMismatch(3, 0)}},
        // The second piece of the long vertex line is its own line, where "vertex" must be.
        {"vertex_line_10000",
         Kind::Bytes,
         replaceAll(ascii, "vertex 1 0 0", longLine("vertex 1 0 0")),
         0,
         Outcome::Skeleton,
         {asciiLine(), "STL file error: expected \"vertex\".\n", vertexMismatch(3, 2)}},
        // A zero byte ends the text that the word scan and the number parse see.
        {"nul_after_keyword",
         Kind::Bytes,
         replaceAll(ascii, "outer loop", std::string("outer\0loop", 10)),
         0,
         Outcome::Complete,
         {asciiLine()},
         3,
         1},
        {"nul_inside_numbers",
         Kind::Bytes,
         replaceAll(ascii, "vertex 0 1 0", std::string("vertex 0 1\0 0", 13)),
         0,
         Outcome::Skeleton,
         {asciiLine(), "STL file error: not enough vertices.\n", vertexMismatch(3, 2)}},
        {"nul_after_solid_in_header",
         Kind::Bytes,
         std::string("solid\0", 6) + ascii.substr(6),
         0,
         Outcome::Complete,
         {asciiLine()},
         3,
         1},
        // The whole file is one line: its first piece says "solid", the second begins inside
        // the second vertex line, and no piece begins with "vertex" or "facet".
        {"cr_only_line_ends",
         Kind::Bytes,
         replaceAll(ascii, "\n", "\r"),
         0,
         Outcome::Skeleton,
         {asciiLine(), found(0, 0)}},
    };
    // Every length short of the lead block, cut from a well-formed ASCII file.
    for (int length = 1; length < 84; ++length)
        rows.push_back({"short_" + std::to_string(length),
                        Kind::Bytes,
                        (ascii + std::string(84, ' ')).substr(0, static_cast<std::size_t>(length)),
                        1,
                        Outcome::Refused,
                        {}});
    // Header counts whose size test fails, one of them only in 32-bit arithmetic
    // (84 + 50 * (2^31 + 2) wraps to 184, the size of this two-facet file).
    for (std::uint32_t count : {0x7FFFFFFFu, 0x80000000u, 0x80000002u, 0xFFFFFFFFu}) {
        const std::string suffix = std::to_string(count);
        rows.push_back({"count_" + suffix,
                        Kind::Bytes,
                        binaryStl({unit, other}, "binary", count),
                        4,
                        Outcome::Refused,
                        {formatLine()}});
        rows.push_back({"count_" + suffix + "_solid_title",
                        Kind::Bytes,
                        binaryStl({unit, other}, "solid", count),
                        0,
                        Outcome::Skeleton,
                        {asciiLine(), found(0, 0)}});
    }
    // Sizes that fit counts beyond what the mesh counts in an int: the reader makes no mesh,
    // reads no facet and writes no line.
    for (std::uint32_t count : {715827883u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu})
        rows.push_back({"sparse_count_" + std::to_string(count),
                        Kind::SparseBinary,
                        binaryStl({}, "sparse", count),
                        0,
                        Outcome::Skeleton,
                        {binaryLine()}});
    return rows;
}

// Creates the file of a row in `dir` and returns its path.
std::string makeFile(const stltest::TempDir& dir, const BadInput& row) {
    const std::string path = dir.path(row.name + ".stl");
    switch (row.kind) {
    case Kind::Bytes:
        return dir.write(row.name + ".stl", row.bytes);
    case Kind::SparseBinary: {
        dir.write(row.name + ".stl", row.bytes);
        std::uint32_t count = 0;
        std::memcpy(&count, row.bytes.data() + 80, sizeof count);
        EXPECT_EQ(::truncate(path.c_str(), 84 + 50 * static_cast<off_t>(count)), 0);
        return path;
    }
    case Kind::Missing:
        return path;
    case Kind::Directory:
        EXPECT_EQ(::mkdir(path.c_str(), 0755), 0);
        return path;
    case Kind::Fifo:
        EXPECT_EQ(::mkfifo(path.c_str(), 0644), 0);
        return path;
    case Kind::Unreadable:
        dir.write(row.name + ".stl", row.bytes);
        EXPECT_EQ(::chmod(path.c_str(), 0), 0);
        return path;
    case Kind::Device:
        return "/dev/zero";
    }
    return path;
}

struct Imported {
    Outcome outcome;
    int error;
    std::vector<std::string> lines;
};

// Runs `import` on its own thread, so that an import that blocks (a FIFO opened for reading
// waits for a writer) fails the test instead of hanging it. A blocked import is released by
// opening the FIFO for writing and closing it again.
template <class Import>
Imported importWithin(const std::string& path, Import import) {
    auto done = std::async(std::launch::async, import);
    if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "the import of " << path << " blocked";
        const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    }
    return done.get();
}

// A failing row is named, not dumped as bytes.
void PrintTo(const BadInput& row, std::ostream* out) {
    *out << row.name;
}

class BadInputTest : public testing::TestWithParam<BadInput> {};

TEST_P(BadInputTest, GivesItsDocumentedOutcome) {
    const BadInput& row = GetParam();
    if (row.kind == Kind::Unreadable && ::geteuid() == 0)
        GTEST_SKIP() << "root reads files without read permission";
    stltest::TempDir dir;
    const std::string path = makeFile(dir, row);
    const std::string folder = dir.path("");
    std::vector<std::string> expected;
    for (const std::string& line : row.lines)
        expected.push_back(replaceAll(line, "{file}", path));

    const long liveBefore = zn::ReferenceCount::liveObjects();
    const Imported byImporter = importWithin(path, [&] {
        stltest::LogCapture log;
        stltest::ExposedImport importer;
        const auto result = importer.importSTL(stltest::filenameOf(path));
        const Outcome outcome = robustness::outcomeOf(result);
        if (outcome == Outcome::Complete) {
            EXPECT_TRUE(importer.mesh);
            if (importer.mesh) {
                robustness::expectCleanMesh(*importer.mesh);
                if (row.vertices >= 0) {
                    EXPECT_EQ(importer.mesh->getNumVertices(), row.vertices);
                    EXPECT_EQ(importer.mesh->getNumTriangles(), row.triangles);
                }
            }
        }
        return Imported{outcome, importer.getError(), robustness::linesAfterOptions(log.lines)};
    });
    EXPECT_EQ(byImporter.error, row.error);
    EXPECT_EQ(byImporter.outcome, row.outcome);
    EXPECT_EQ(byImporter.lines, expected);

    const Imported byFunction = importWithin(path, [&] {
        stltest::LogCapture log;
        const auto result = znTranslatorStl::importSTLFile(stltest::filenameOf(path));
        return Imported{robustness::outcomeOf(result), 0, robustness::linesAfterOptions(log.lines)};
    });
    EXPECT_EQ(byFunction.outcome, row.outcome);
    EXPECT_EQ(byFunction.lines, expected);

    EXPECT_EQ(stltest::openDescriptors(folder), 0) << "a stream on the file stayed open";
    EXPECT_EQ(zn::ReferenceCount::liveObjects(), liveBefore) << "counted objects left behind";
}

INSTANTIATE_TEST_SUITE_P(Files, BadInputTest, testing::ValuesIn(badInputs()),
                         [](const testing::TestParamInfo<BadInput>& info) {
                             return info.param.name;
                         });

} // namespace

namespace {

// Header counts given straight to the binary reader with two facets present (the opening's
// size test would turn these files away first; the sparse rows above pass it).
struct ReaderCount {
    const char* name;
    std::uint32_t count;
    int facetsPresent;
    int result;
    bool meshMade;
    int verticesStored;
};

void PrintTo(const ReaderCount& row, std::ostream* out) {
    *out << row.name;
}

class BinaryReaderCount : public testing::TestWithParam<ReaderCount> {};

TEST_P(BinaryReaderCount, NeverReadsPastWhatItMade) {
    const ReaderCount& row = GetParam();
    stltest::TempDir dir;
    std::vector<Facet> facets(static_cast<std::size_t>(row.facetsPresent), unitFacet());
    const std::string path = dir.write("count.stl", binaryStl(facets, "count", row.count));
    stltest::ExposedImport importer;
    importer.file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(importer.file, nullptr);
    EXPECT_EQ(importer.importBinarySTL(), row.result);
    std::fclose(importer.file);
    importer.file = nullptr;
    EXPECT_EQ(static_cast<bool>(importer.mesh), row.meshMade);
    EXPECT_EQ(importer.vertexCount, row.verticesStored);
    if (importer.mesh) {
        EXPECT_GE(importer.mesh->getNumVertices(), importer.vertexCount);
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, BinaryReaderCount,
                         testing::Values(
                             // 3N vertices would not fit in an int: no mesh is attempted.
                             ReaderCount{"vertices_beyond_int", 715827883u, 2, 1, false, 0},
                             ReaderCount{"largest_positive", 0x7FFFFFFFu, 2, 1, false, 0},
                             // Read as a negative int: refused before any mesh.
                             ReaderCount{"sign_bit", 0x80000000u, 2, 8, false, 0},
                             ReaderCount{"all_bits", 0xFFFFFFFFu, 2, 8, false, 0},
                             // More facets announced than present: the first ones stay stored.
                             ReaderCount{"short_by_998", 1000u, 2, 8, true, 6}),
                         [](const testing::TestParamInfo<ReaderCount>& info) {
                             return info.param.name;
                         });

} // namespace
