// The binary reader: the orientation test on each facet, the count checks and a stream that
// fails part way.

#include <cerrno>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "import_fixtures.h"
#include "scripted_stream.h"

namespace stltest {
namespace {

// Plays binary STL bytes built in memory through a scripted stream into importBinarySTL(), then
// compares the result code, the mesh and vertexCount with values written out by hand. Both
// runBinary overloads end in this one, which hands the stream to the importer and calls
// closeSTLFile() before returning, whether or not the read succeeded. The importer belongs to the
// test, so a mesh or counter set before the run is what the reader starts from, and what it leaves
// can be checked afterwards.
int runBinary(ExposedImport& importer, std::FILE* stream) {
    importer.file = stream;
    const int result = importer.importBinarySTL();
    importer.closeSTLFile();
    return result;
}

int runBinary(ExposedImport& importer, const std::string& bytes) {
    return runBinary(importer, scriptedStream({{bytes}}));
}

// `stored` holds the three corners in the order the mesh must have them, nine floats in all.
// `name` becomes part of the test's name, so it must be unique and free of spaces and punctuation.
struct OrientationCase {
    const char* name;
    Facet facet;
    std::vector<float> stored;
};

std::ostream& operator<<(std::ostream& out, const OrientationCase& c) {
    return out << c.name;
}

// Used in a normal only: a NaN among the stored corners would compare unequal to itself.
const float nan = std::numeric_limits<float>::quiet_NaN();

// The corners' own normal, (v2 - v1) x (v3 - v1), is dotted with the stored one, and only a
// positive result swaps the first two corners. In the tilted case the edges (1,0,0) and (0,1,0)
// give (0,0,1), and the dot with (5,-3,0.1) is 0.1, so it swaps. Zero, negative and NaN results
// keep the order.
const OrientationCase orientationCases[] = {
    {"CounterclockwiseIsSwapped", unitFacet(), {1, 0, 0, 0, 0, 0, 0, 1, 0}},
    {"ClockwiseIsKept", {{0, 0, -1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 0, 0, 1, 0, 0, 0, 1, 0}},
    {"ZeroNormalIsKept", {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 0, 0, 1, 0, 0, 0, 1, 0}},
    {"NoAreaIsKept", {{0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 0, 0, 1, 0, 0, 2, 0, 0}},
    {"NotANumberIsKept",
     {{nan, 0, 1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
     {0, 0, 0, 1, 0, 0, 0, 1, 0}},
    {"AttributeIgnored",
     {{0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0xFFFF},
     {1, 0, 0, 0, 0, 0, 0, 1, 0}},
    // Only the sign against the stored normal counts: a tilted normal on the same side swaps.
    {"TiltedNormalSameSide",
     {{5, -3, 0.1f}, {2, 2, 2}, {3, 2, 2}, {2, 3, 2}},
     {3, 2, 2, 2, 2, 2, 2, 3, 2}},
};

class BinaryOrientation : public testing::TestWithParam<OrientationCase> {};

TEST_P(BinaryOrientation, StoredCorners) {
    const OrientationCase& c = GetParam();
    ExposedImport importer;
    ASSERT_EQ(runBinary(importer, binaryStl({c.facet})), 0);
    EXPECT_EQ(vertices(importer), c.stored);
    // A swap shows in the vertices alone; the indices count up either way.
    EXPECT_EQ(triangles(importer), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(importer.vertexCount, 3);
}

INSTANTIATE_TEST_SUITE_P(Cases, BinaryOrientation, testing::ValuesIn(orientationCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BinaryReader, OppositeNormalsGiveOppositeOrders) {
    Facet up = unitFacet();
    Facet down = up;
    down.normal = {0, 0, -1};
    ExposedImport importer;
    ASSERT_EQ(runBinary(importer, binaryStl({up, down})), 0);
    EXPECT_EQ(vertices(importer),
              (std::vector<float>{1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0}));
    EXPECT_EQ(triangles(importer), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(importer.vertexCount, 6);
}

// Indices start from the facet's place in the file, while vertexCount is added to: 9 + 3 = 12.
TEST(BinaryReader, IndicesDoNotDependOnVertexCount) {
    ExposedImport importer;
    importer.vertexCount = 9;
    importer.triangleCount = 42;
    ASSERT_EQ(runBinary(importer, binaryStl({unitFacet()})), 0);
    EXPECT_EQ(triangles(importer), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(importer.vertexCount, 12);
    EXPECT_EQ(importer.triangleCount, 42) << "the reader takes the count from the file";
}

struct RefusedCase {
    const char* name;
    std::string bytes;
    int result;
};

// Read as a signed int, 0x80000000 and 0xFFFFFFFF are negative, so they are refused like zero. 83
// bytes is one short of the 84-byte header.
TEST(BinaryReader, RefusedHeadersLeaveTheMeshAlone) {
    const RefusedCase cases[] = {
        {"CountZero", binaryStl({}), 8},
        {"CountOf2To31", binaryStl({unitFacet()}, "big", 0x80000000u), 8},
        {"CountAllOnes", binaryStl({unitFacet()}, "big", 0xFFFFFFFFu), 8},
        {"HeaderCutShort", binaryStl({}).substr(0, 83), 8},
    };
    for (const RefusedCase& c : cases) {
        ExposedImport importer;
        const zn::Reference<znGeom::CompactMesh> earlier =
            new znGeom::CompactMesh(3, nullptr, nullptr, nullptr, nullptr);
        importer.mesh = earlier;
        EXPECT_EQ(runBinary(importer, c.bytes), c.result) << c.name;
        EXPECT_EQ(importer.mesh, earlier) << c.name;
        EXPECT_EQ(importer.vertexCount, 0) << c.name;
    }
}

// 3N corners beyond the range of an int: no mesh object can be made, and nothing is allocated.
TEST(BinaryReader, CornerCountBeyondIntGivesNoMesh) {
    // 715827883 is the smallest count that overflows: times 3 it is 2147483649, past the int
    // maximum of 2147483647. Both counts are positive, so they pass the header check and fail
    // later, with 1 instead of 8.
    for (const std::uint32_t count : {715827883u, 0x7FFFFFFFu}) {
        ExposedImport importer;
        // Set beforehand to show that this failure clears an earlier mesh, unlike a refused
        // header.
        importer.mesh = new znGeom::CompactMesh(3, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(runBinary(importer, binaryStl({unitFacet()}, "huge", count)), 1) << count;
        EXPECT_FALSE(importer.mesh) << count;
    }
}

TEST(BinaryReader, ReadFailureAtFacetKeepsTheFacetsBefore) {
    Facet second = {{0, 0, -1}, {5, 5, 5}, {6, 5, 5}, {5, 6, 5}};
    const std::string whole = binaryStl({unitFacet(), second, unitFacet()});
    // The third record breaks off after 10 of its 50 bytes, still inside its normal.
    const std::string cut = whole.substr(0, 84 + 2 * 50 + 10);
    ExposedImport importer;
    EXPECT_EQ(runBinary(importer, failingStream(cut, EIO)), 8);
    ASSERT_TRUE(importer.mesh);
    // The mesh keeps its full size of 9 vertices; vertexCount tells how many were really read, and
    // the rest stay zero, indices included.
    EXPECT_EQ(importer.mesh->getNumVertices(), 9);
    EXPECT_EQ(importer.vertexCount, 6);
    EXPECT_EQ(vertices(importer), (std::vector<float>{1, 0, 0, 0, 0, 0, 0, 1, 0, 5, 5, 5, 6, 5,
                                                      5, 5, 6, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(triangles(importer), (std::vector<int>{0, 1, 2, 3, 4, 5, 0, 0, 0}));
}

} // namespace
} // namespace stltest
