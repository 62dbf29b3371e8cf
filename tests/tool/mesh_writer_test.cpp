// The mesh writer: every format read back by a real reader (numpy-stl, meshio) and by the
// importer, the whole-or-nothing file, and what it refuses to write.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <znBase/AppOutput.h>
#include <znModelDefn/model.h>

#include "MeshWriter.h"
#include "read_back.h"
#include "stlImport.h"

namespace {

namespace fs = std::filesystem;
using stlio::MeshFormat;
using stlio::MeshPiece;

// A closed tetrahedron, counterclockwise seen from outside: volume 1/6.
const std::vector<float> tetraVertices = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
const std::vector<int> tetraTriangles = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};

MeshPiece tetrahedron(const char* name = "tetra") {
    return {name, tetraVertices, tetraTriangles, {}};
}

class MeshWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("stlio-writer-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string path(const char* name) const { return (folder / name).string(); }
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder))
            found.push_back(entry.path().filename().string());
        return found;
    }

    fs::path folder;
};

// What a real reader makes of a file: vertices, triangles, signed volume.
std::array<double, 3> readBack(const std::string& file) {
    return stltest::readBack(STLIO_READ_BACK, file);
}

struct FormatCase {
    const char* file;
    bool asciiStl;
    MeshFormat format;
};

TEST_F(MeshWriterTest, EveryFormatReadsBackWithTheSameMeshAndAPositiveVolume) {
    const FormatCase cases[] = {
        {"binary.stl", false, MeshFormat::stlBinary}, {"ascii.STL", true, MeshFormat::stlAscii},
        {"mesh.ply", false, MeshFormat::ply},         {"mesh.obj", false, MeshFormat::obj},
        {"mesh.off", false, MeshFormat::off},
    };
    const MeshPiece pieces[] = {tetrahedron()};
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_EQ(stlio::formatOfPath(c.file, c.asciiStl), c.format);
        ASSERT_EQ(stlio::writeMesh(path(c.file), c.format, pieces, "written by the test"), "");
        const auto figures = readBack(path(c.file));
        EXPECT_EQ(figures[0], 4);
        EXPECT_EQ(figures[1], 4);
        EXPECT_NEAR(figures[2], 1.0 / 6.0, 1e-7);
    }
    EXPECT_EQ(stlio::formatOfPath("mesh.3mf", false), std::nullopt);
}

TEST_F(MeshWriterTest, FlippedTrianglesAreWrittenTheOtherWayRound) {
    const std::vector<unsigned char> all(4, 1);
    const MeshPiece pieces[] = {{"inside out", tetraVertices, tetraTriangles, all}};
    ASSERT_EQ(stlio::writeMesh(path("flipped.ply"), MeshFormat::ply, pieces, "t"), "");
    EXPECT_NEAR(readBack(path("flipped.ply"))[2], -1.0 / 6.0, 1e-7);
}

TEST_F(MeshWriterTest, SeveralPiecesAreSolidsOrGroupsByName) {
    std::vector<float> moved = tetraVertices;
    for (float& x : moved)
        x += 5;
    const MeshPiece pieces[] = {tetrahedron("Inlet"), {"outlet wall", moved, tetraTriangles, {}}};
    ASSERT_EQ(stlio::writeMesh(path("two.stl"), MeshFormat::stlAscii, pieces, "t"), "");
    ASSERT_EQ(stlio::writeMesh(path("two.obj"), MeshFormat::obj, pieces, "t"), "");
    std::ifstream stl(path("two.stl")), obj(path("two.obj"));
    std::stringstream stlText, objText;
    stlText << stl.rdbuf();
    objText << obj.rdbuf();
    for (const char* line :
         {"solid Inlet\n", "endsolid Inlet\n", "solid outlet wall\n", "endsolid outlet wall\n"})
        EXPECT_NE(stlText.str().find(line), std::string::npos) << line;
    EXPECT_NE(objText.str().find("g Inlet\n"), std::string::npos);
    // One group per solid: OBJ takes each word of a `g` line for a group of its own.
    EXPECT_NE(objText.str().find("g outlet_wall\n"), std::string::npos);
    // The second group's faces name its own vertices, after the first group's four.
    EXPECT_NE(objText.str().find("f 5 7 6\n"), std::string::npos);
    EXPECT_EQ(readBack(path("two.obj"))[0], 8);
}

// One mesh in named groups (the solids of a file, welded): ASCII STL writes a solid a group, OBJ
// the vertices once and a group of faces each; the other formats one mesh.
TEST_F(MeshWriterTest, GroupsOfOnePieceShareItsVertices) {
    const stlio::TriangleGroup groups[] = {{"front side", 1}, {"rest", 4}};
    MeshPiece piece = tetrahedron("whole");
    piece.groups = groups;
    const MeshPiece pieces[] = {piece};
    for (const char* file : {"groups.stl", "groups.obj", "groups.ply"})
        ASSERT_EQ(stlio::writeMesh(path(file), *stlio::formatOfPath(file, true), pieces, "t"), "");
    std::ifstream stl(path("groups.stl")), obj(path("groups.obj"));
    std::stringstream stlText, objText;
    stlText << stl.rdbuf();
    objText << obj.rdbuf();
    EXPECT_EQ(stlText.str().find("solid whole"), std::string::npos);
    const std::size_t front = stlText.str().find("solid front side\n");
    const std::size_t rest = stlText.str().find("endsolid front side\nsolid rest\n");
    ASSERT_NE(front, std::string::npos);
    ASSERT_NE(rest, std::string::npos);
    // One facet in the first solid, three in the second.
    const auto facetsIn = [](const std::string& text) {
        std::size_t n = 0;
        for (std::size_t at = text.find("facet normal"); at != std::string::npos;
             at = text.find("facet normal", at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(facetsIn(stlText.str().substr(front, rest - front)), 1u);
    EXPECT_EQ(facetsIn(stlText.str().substr(rest)), 3u);
    EXPECT_NE(objText.str().find("v 0 0 1\ng front_side\nf 1 3 2\ng rest\nf 1 2 4\n"),
              std::string::npos)
        << objText.str();
    for (const char* file : {"groups.obj", "groups.ply"}) {
        const auto figures = readBack(path(file));
        EXPECT_EQ(figures[0], 4) << file;
        EXPECT_EQ(figures[1], 4) << file;
    }
}

// A long name is cut on a character boundary so that its "solid" and "endsolid" lines fit in
// one 79-byte piece each: the importer reads the file back whole, and so does numpy-stl.
TEST_F(MeshWriterTest, AsciiSolidLinesFitTheImportersPieces) {
    const std::string name = std::string(68, 'a') + "\xc3\xa9 and more beyond";
    const MeshPiece pieces[] = {tetrahedron(name.c_str())};
    ASSERT_EQ(stlio::writeMesh(path("long.stl"), MeshFormat::stlAscii, pieces, "t"), "");
    std::ifstream in(path("long.stl"));
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "solid " + std::string(68, 'a'));
    znOS::AppOutput::getInstance()->message.setHandler([](const char*) {});
    znTranslatorStl::stlImport importer;
    const auto model = importer.importSTL(znOS::Filename(path("long.stl").c_str()));
    znOS::AppOutput::getInstance()->message.setHandler({});
    ASSERT_TRUE(model);
    EXPECT_EQ(model->modelProduct.getNumProductShapes(), 1);
    EXPECT_EQ(importer.getFacts().title, std::string(68, 'a'));
    EXPECT_EQ(readBack(path("long.stl"))[1], 4);
}

// Each piece's indices count from its own first vertex: the second of two pieces, scaled and
// moved (so that a lost offset cannot hide behind a copy of the first), keeps its volume.
TEST_F(MeshWriterTest, EveryIndexedFormatOffsetsTheSecondPiece) {
    std::vector<float> bigger = tetraVertices;
    for (float& x : bigger)
        x = 2 * x + 5;
    const MeshPiece pieces[] = {tetrahedron("small"), {"big", bigger, tetraTriangles, {}}};
    for (const auto& [file, format] :
         {std::pair{"two.ply", MeshFormat::ply}, std::pair{"two.obj", MeshFormat::obj},
          std::pair{"two.off", MeshFormat::off}}) {
        ASSERT_EQ(stlio::writeMesh(path(file), format, pieces, "t"), "") << file;
        const auto figures = readBack(path(file));
        EXPECT_EQ(figures[0], 8) << file;
        EXPECT_EQ(figures[1], 8) << file;
        EXPECT_NEAR(figures[2], 1.0 / 6.0 + 8.0 / 6.0, 1e-6) << file;
    }
}

TEST_F(MeshWriterTest, BinaryTitleNeverStartsWithSolid) {
    const struct {
        const char* title;
        const char* head; // the header's first bytes
    } cases[] = {
        {"solid by name", " solid by name "},
        {"solid", " solid "},
        {"SOLID x", " SOLID x "},
        {"soli", "soli "},
    };
    const MeshPiece pieces[] = {tetrahedron()};
    for (const auto& c : cases) {
        ASSERT_EQ(stlio::writeMesh(path("t.stl"), MeshFormat::stlBinary, pieces, c.title), "");
        std::ifstream in(path("t.stl"), std::ios::binary);
        char head[84];
        in.read(head, sizeof head);
        EXPECT_EQ(std::string(head, std::strlen(c.head)), c.head) << c.title;
        EXPECT_EQ(fs::file_size(path("t.stl")), 84u + 4 * 50);
    }
}

TEST_F(MeshWriterTest, RefusalsLeaveTheFolderAsItWas) {
    std::ofstream(path("kept.stl")) << "the old file\n";
    // A coordinate that decimal text cannot hold, in x, y or z of a used vertex.
    std::vector<float> nanX = tetraVertices, nanY = tetraVertices, infZ = tetraVertices;
    nanX[3] = std::numeric_limits<float>::quiet_NaN();
    nanY[4] = std::numeric_limits<float>::quiet_NaN();
    infZ[11] = -std::numeric_limits<float>::infinity();
    const std::vector<int> outOfRange = {0, 1, 4};
    const stlio::TriangleGroup endsEarly[] = {{"a", 3}};
    const stlio::TriangleGroup backwards[] = {{"a", 3}, {"b", 2}, {"c", 4}};
    struct Refusal {
        MeshPiece piece;
        const char* words;
    } refusals[] = {
        {{"nanX", nanX, tetraTriangles, {}},
         "triangle 1 of the mesh has a corner with a NaN or infinite coordinate, which ASCII STL "
         "cannot hold; binary STL and PLY can"},
        {{"nanY", nanY, tetraTriangles, {}}, "triangle 1 of the mesh has a corner with a NaN"},
        {{"infZ", infZ, tetraTriangles, {}}, "triangle 2 of the mesh has a corner with a NaN"},
        {{"range", tetraVertices, outOfRange, {}}, "out of range"},
        {{"short", tetraVertices, tetraTriangles, {}, endsEarly}, "do not run over its triangles"},
        {{"backwards", tetraVertices, tetraTriangles, {}, backwards},
         "do not run over its triangles"},
    };
    for (const Refusal& r : refusals) {
        const MeshPiece pieces[] = {r.piece};
        EXPECT_NE(
            stlio::writeMesh(path("kept.stl"), MeshFormat::stlAscii, pieces, "t").find(r.words),
            std::string::npos)
            << r.words;
    }
    const MeshPiece pieces[] = {tetrahedron()};
    EXPECT_NE(stlio::writeMesh(path("missing/folder.stl"), MeshFormat::stlBinary, pieces, "t"), "");
    EXPECT_EQ(names(), std::vector<std::string>{"kept.stl"});
    std::ifstream kept(path("kept.stl"));
    std::string line;
    std::getline(kept, line);
    EXPECT_EQ(line, "the old file");
}

// Binary STL and PLY hold any float: a NaN or infinite coordinate is written as it is, and a
// reader finds it there.
TEST_F(MeshWriterTest, BinaryFormatsHoldCoordinatesThatAreNotFinite) {
    std::vector<float> vertices = tetraVertices;
    vertices[11] = std::numeric_limits<float>::quiet_NaN();
    const MeshPiece pieces[] = {{"nan", vertices, tetraTriangles, {}}};
    ASSERT_EQ(stlio::writeMesh(path("nan.stl"), MeshFormat::stlBinary, pieces, "t"), "");
    ASSERT_EQ(stlio::writeMesh(path("nan.ply"), MeshFormat::ply, pieces, "t"), "");
    std::ifstream in(path("nan.stl"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 84u + 4 * 50);
    // The second facet (0, 1, 3): its third corner's z.
    float z = 0;
    std::memcpy(&z, bytes.data() + 84 + 50 + 12 + 2 * 12 + 8, sizeof z);
    EXPECT_TRUE(std::isnan(z));
    EXPECT_TRUE(std::isnan(readBack(path("nan.ply"))[2]));
}

TEST_F(MeshWriterTest, ReplacesTheFileWholeAndLeavesNoPartFile) {
    std::ofstream(path("out.off")) << "old\n";
    const MeshPiece pieces[] = {tetrahedron()};
    ASSERT_EQ(stlio::writeMesh(path("out.off"), MeshFormat::off, pieces, "t"), "");
    EXPECT_EQ(names(), std::vector<std::string>{"out.off"});
    EXPECT_EQ(readBack(path("out.off"))[1], 4);
}

} // namespace
