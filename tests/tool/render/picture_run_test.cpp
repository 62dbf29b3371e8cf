// stlio --png as a user runs it: the pictures of the fixtures match their references (and the
// README's picture is the tool's), the same bytes at any -j, named and refused as --output names
// and refuses its files, and what the reports say of them.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "../tool_run.h"
#include "MeshPicture.h"
#include "picture_compare.h"
#include "picture_fixtures.h"

namespace {

namespace fs = std::filesystem;
using stltool::runTool;

const fs::path source(STLIO_SOURCE_DIR);

stlio::Picture pictureIn(const std::string& path) {
    return stlio::decodePng(stltest::readBytes(path));
}

struct Drawn {
    const char* name;
    stltest::MeshParts (*make)();
};

const Drawn fixtures[] = {
    {"closed_cube", stltest::closedCube},
    {"cube_missing_triangle", stltest::cubeMissingTriangle},
    {"cube_flipped_face", stltest::cubeFlippedFace},
    {"cube_with_fin", stltest::cubeWithFin},
    {"sphere_turned_void", stltest::sphereWithTurnedVoid},
};

TEST(PictureRun, EachFixtureFromItsFileMatchesItsReference) {
    const stltest::TempDir scratch;
    for (const Drawn& fixture : fixtures) {
        SCOPED_TRACE(fixture.name);
        const std::string input =
            scratch.write(std::string(fixture.name) + ".stl",
                          stltest::binaryStl(stltest::facetsOf(fixture.make())));
        const std::string png = scratch.path(std::string(fixture.name) + ".png");
        const auto result = runTool({"-q", "--png", png, "--png-size", "128", input}, scratch);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.out.find("  picture         " + png + ": PNG, 128 x 128 pixels\n"),
                  std::string::npos)
            << result.out;
        if (std::getenv("STLIO_UPDATE_PICTURES"))
            continue; // the library's test writes the references
        EXPECT_TRUE(stltest::matchesReference(
            pictureIn(png), source / "tests/tool/render" / (std::string(fixture.name) + ".png")));
    }
}

// The binary reader stores a facet clockwise about its file's normal, so a well-made binary part
// is stored facing inwards: it is drawn as its ASCII twin is, not as inside out. A file whose
// normals all point inwards is the one inside out.
TEST(PictureRun, BinaryPartsAreDrawnAsTheirFilesMeanThem) {
    const stltest::TempDir scratch;
    const auto draw = [&](const std::string& input, const std::string& name) {
        const std::string png = scratch.path(name);
        const auto result = runTool({"-q", "--png", png, "--png-size", "128", input}, scratch);
        EXPECT_EQ(result.status, 0) << result.err;
        return stltool::readWhole(png);
    };
    EXPECT_EQ(draw((source / "examples/bracket-binary.stl").string(), "binary.png"),
              draw((source / "examples/bracket.stl").string(), "ascii.png"));

    const std::string normals = scratch.write(
        "normals.stl",
        stltest::binaryStl(stltest::facetsOf(stltest::closedCube(), /*withNormals=*/true)));
    draw(normals, "normals.png");
    EXPECT_TRUE(stltest::matchesReference(pictureIn(scratch.path("normals.png")),
                                          source / "tests/tool/render/closed_cube.png"));

    // Every facet wound and its normal pointing into the cube: a part facing the wrong way.
    stltest::MeshParts inside = stltest::closedCube();
    for (znGeom::MeshTriangle& t : inside.triangles)
        std::swap(t.b, t.c);
    const std::string turned = scratch.write(
        "turned.stl", stltest::binaryStl(stltest::facetsOf(inside, /*withNormals=*/true)));
    draw(turned, "turned.png");
    const stlio::Picture picture = pictureIn(scratch.path("turned.png"));
    long long blue = 0;
    for (std::size_t i = 0; i < picture.rgba.size(); i += 4)
        blue += picture.rgba[i + 3] == 255 && picture.rgba[i + 2] > picture.rgba[i] + 60;
    EXPECT_GT(blue, 1000);
}

// The README shows this picture: the tool's, of a cube with a triangle missing from its top and
// its front face turned.
TEST(PictureRun, TheReadmePictureIsTheTools) {
    const stltest::TempDir scratch;
    const std::string input = scratch.write(
        "broken-cube.stl", stltest::binaryStl(stltest::facetsOf(stltest::brokenCube())));
    const std::string png = scratch.path("broken-cube.png");
    const auto result = runTool({"-q", "--png", png, input}, scratch);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(stltest::matchesReference(pictureIn(png), source / "doc/broken-cube.png"));
}

TEST(PictureRun, SameBytesAtAnyJobCountAndNamedAsOutputNamesItsFiles) {
    const stltest::TempDir scratch;
    fs::create_directories(scratch.path("in/a"));
    fs::create_directories(scratch.path("in/b"));
    std::vector<std::string> inputs;
    for (const Drawn& fixture : fixtures)
        inputs.push_back(scratch.write("in/a/" + std::string(fixture.name) + ".stl",
                                       stltest::binaryStl(stltest::facetsOf(fixture.make()))));
    scratch.write("in/b/closed_cube.stl",
                  stltest::binaryStl(stltest::facetsOf(stltest::cubeWithFin())));

    // Two inputs of one name: a usage error before anything is imported or written.
    const auto clash = runTool({"-q", "--png", scratch.path("one/"), scratch.path("in")}, scratch);
    EXPECT_EQ(clash.status, 64);
    EXPECT_NE(clash.err.find("stlio: --png " + scratch.path("one/") +
                             ": inputs of one name would be written to one file, which would keep "
                             "only the last; --unique-names numbers them apart (NAME.png, "
                             "NAME-2.png, ...)\n"),
              std::string::npos)
        << clash.err;
    EXPECT_FALSE(fs::exists(scratch.path("one")));

    for (const char* jobs : {"1", "4"}) {
        const auto run = runTool({"-q", "-j", jobs, "--unique-names", "--png",
                                  scratch.path(std::string("j") + jobs), "--png-size", "96x80",
                                  scratch.path("in")},
                                 scratch);
        ASSERT_EQ(run.status, 0) << run.err;
    }
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(scratch.path("j1")))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    // In the walk's order: in/a's files, then in/b's cube numbered apart; no .part left.
    EXPECT_EQ(names, (std::vector<std::string>{"closed_cube-2.png", "closed_cube.png",
                                               "cube_flipped_face.png", "cube_missing_triangle.png",
                                               "cube_with_fin.png", "sphere_turned_void.png"}));
    for (const std::string& name : names) {
        EXPECT_EQ(stltool::readWhole(scratch.path("j1/" + name)),
                  stltool::readWhole(scratch.path("j4/" + name)))
            << name;
        const stlio::Picture picture = pictureIn(scratch.path("j1/" + name));
        EXPECT_EQ(picture.width, 96);
        EXPECT_EQ(picture.height, 80);
    }
    // closed_cube-2 is in/b's: the cube with a fin, drawn with its legend.
    EXPECT_NE(stltool::readWhole(scratch.path("j1/closed_cube.png")),
              stltool::readWhole(scratch.path("j1/closed_cube-2.png")));
}

TEST(PictureRun, InputsAreNeverDrawnOverAndFailuresLeaveNoFile) {
    const stltest::TempDir scratch;
    const std::string stl = stltest::binaryStl(stltest::facetsOf(stltest::closedCube()));
    // An STL file that happens to be named .png: --png over it is refused unless forced.
    const std::string input = scratch.write("part.png", stl);
    const auto refused = runTool({"-q", "--png", input, input}, scratch);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("stlio: cannot write " + input +
                               ": it is the input file (--force replaces it)\n"),
              std::string::npos)
        << refused.err;
    EXPECT_NE(refused.out.find("  not drawn       " + input + ": it is the input file"),
              std::string::npos)
        << refused.out;
    EXPECT_EQ(stltool::readWhole(input), stl);

    // A file that is not STL: no picture, no file.
    const std::string bad = scratch.write("bad.stl", "not an STL file at all");
    const auto failed = runTool({"-q", "--png", scratch.path("bad.png"), bad}, scratch);
    EXPECT_EQ(failed.status, 1);
    EXPECT_FALSE(fs::exists(scratch.path("bad.png")));

    // The JSON report says where the picture went.
    const std::string good = scratch.write("good.stl", stl);
    const auto json = runTool({"--json", "--png", scratch.path("good.png"), good}, scratch);
    EXPECT_EQ(json.status, 0);
    const nlohmann::json picture = nlohmann::json::parse(json.out)["files"][0]["picture"];
    EXPECT_EQ(picture, nlohmann::json::parse(R"({"path": ")" + scratch.path("good.png") +
                                             R"(", "format": "PNG", "written": true,
        "width": 256, "height": 256, "replaced": false})"))
        << json.out;
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(scratch.path("")))
        if (entry.path().extension() == ".part")
            left.push_back(entry.path().string());
    EXPECT_TRUE(left.empty());
}

TEST(PictureRun, UsageErrors) {
    const stltest::TempDir scratch;
    const std::string input =
        scratch.write("part.stl", stltest::binaryStl(stltest::facetsOf(stltest::closedCube())));
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"--png-size", "64", input}, "--png-size is for --png, which is not given"},
        {{"--png", scratch.path("p.jpg"), input},
         "--png " + scratch.path("p.jpg") + ": name a .png file, or a folder ending in /"},
        {{"--png", "-", input},
         "--png -: pictures are written to files; name a .png file or a folder"},
        {{"--png", scratch.path("p.png")},
         "--png " + scratch.path("p.png") + " without a FILE to import: name the input too"},
        {{"--png", scratch.path("p.png"), "--png-size", "0", input},
         "--png-size: '0' is not a size: N or WxH, each from 1 to 8192"},
        {{"--png", scratch.path("p.png"), "--png-size", "64x9000", input},
         "--png-size: '64x9000' is not a size: N or WxH, each from 1 to 8192"},
        {{"--png", scratch.path("p.png"), "--png-size", "64x", input},
         "--png-size: '64x' is not a size: N or WxH, each from 1 to 8192"},
        {{input, "--thumbnail", "128", input, scratch.path("t.png")},
         "--thumbnail SIZE INPUT OUTPUT makes one thumbnail and nothing else: no FILE, --output, "
         "--png or report options with it"},
        {{"--thumbnail", "big", input, scratch.path("t.png")},
         "--thumbnail big: the size is a whole number from 1 to 8192"},
    };
    for (const Case& c : cases) {
        const auto result = runTool(c.args, scratch);
        EXPECT_EQ(result.status, 64) << c.message;
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
    EXPECT_FALSE(fs::exists(scratch.path("p.png")));
    EXPECT_FALSE(fs::exists(scratch.path("t.png")));
}

} // namespace
