// The pictures of a mesh: each fixture against its stored reference, the defects each drawn in
// its own colour (and none on a sound part), the same pixels on every run and thread, and the
// PNG bytes read back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "MeshPicture.h"
#include "ShellNesting.h"
#include "picture_compare.h"
#include "picture_fixtures.h"

namespace {

using stlio::DefectKind;
using stlio::Picture;

const std::filesystem::path references =
    std::filesystem::path(STLIO_SOURCE_DIR) / "tests/tool/render";

Picture pictureOf(const stltest::MeshParts& parts, int width = 128, int height = 128) {
    const auto mesh = parts.mesh();
    return stlio::renderMesh(*mesh, stlio::findDefects(*mesh), {width, height});
}

// Pixels close to the colour a defect kind is drawn in: the line itself or its faded stretch
// would not be mistaken for the shaded grey surface.
long long pixelsNear(const Picture& picture, DefectKind kind, int within = 40) {
    const std::uint32_t c = stlio::defectColour(kind);
    const int r = c >> 24, g = (c >> 16) & 255, b = (c >> 8) & 255;
    long long count = 0;
    for (std::size_t i = 0; i < picture.rgba.size(); i += 4) {
        // A shell facing the wrong way is tinted, its colour mixed into the shading: blue above
        // all else, as no grey of the surface is.
        if (kind == DefectKind::turnedShell) {
            count += picture.rgba[i + 3] == 255 && picture.rgba[i + 2] > picture.rgba[i] + 60;
            continue;
        }
        if (picture.rgba[i + 3] == 255 && std::abs(picture.rgba[i] - r) <= within &&
            std::abs(picture.rgba[i + 1] - g) <= within &&
            std::abs(picture.rgba[i + 2] - b) <= within)
            ++count;
    }
    return count;
}

struct Fixture {
    const char* name;
    stltest::MeshParts (*make)();
    std::vector<DefectKind> kinds; // drawn
};

const Fixture fixtures[] = {
    {"closed_cube", stltest::closedCube, {}},
    {"cube_missing_triangle", stltest::cubeMissingTriangle, {DefectKind::openEdge}},
    {"cube_flipped_face", stltest::cubeFlippedFace, {DefectKind::inconsistentEdge}},
    {"cube_with_fin", stltest::cubeWithFin, {DefectKind::overusedEdge, DefectKind::openEdge}},
    {"sphere_turned_void", stltest::sphereWithTurnedVoid, {DefectKind::turnedShell}},
};

class FixturePicture : public ::testing::TestWithParam<Fixture> {};

TEST_P(FixturePicture, MatchesItsReferenceAndShowsOnlyItsDefects) {
    const Fixture& fixture = GetParam();
    const Picture picture = pictureOf(fixture.make());
    EXPECT_TRUE(
        stltest::matchesReference(picture, references / (std::string(fixture.name) + ".png")));
    for (DefectKind kind : {DefectKind::openEdge, DefectKind::overusedEdge,
                            DefectKind::inconsistentEdge, DefectKind::turnedShell}) {
        const bool drawn =
            std::find(fixture.kinds.begin(), fixture.kinds.end(), kind) != fixture.kinds.end();
        // A legend swatch alone is 49 pixels; a drawn defect is far more.
        if (drawn)
            EXPECT_GT(pixelsNear(picture, kind), 60) << stlio::defectLabel(kind);
        else
            EXPECT_EQ(pixelsNear(picture, kind), 0) << stlio::defectLabel(kind);
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FixturePicture, ::testing::ValuesIn(fixtures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MeshPicture, SoundPartHasNoLegendAndATransparentBackground) {
    const Picture picture = pictureOf(stltest::closedCube());
    // The corners are background: transparent, as is the bottom left where a legend would be.
    for (int y : {0, 127})
        for (int x : {0, 1, 2, 127})
            EXPECT_EQ(picture.rgba[4 * (y * 128 + x) + 3], 0) << x << "," << y;
    long long opaque = 0;
    for (std::size_t i = 3; i < picture.rgba.size(); i += 4)
        opaque += picture.rgba[i] == 255;
    // The cube fills a good part of the picture, fitted with a margin.
    EXPECT_GT(opaque, 128 * 128 / 3);
    EXPECT_LT(opaque, 128 * 128);
}

TEST(MeshPicture, LegendOnlyWhereThePictureHasRoomForIt) {
    // At 64 pixels a side the legend would cover the part: the edges are drawn, the legend not.
    const Picture small = pictureOf(stltest::cubeMissingTriangle(), 64, 64);
    EXPECT_GT(pixelsNear(small, DefectKind::openEdge), 0);
    EXPECT_EQ(small.rgba[4 * (63 * 64 + 1) + 3], 0);
    const Picture large = pictureOf(stltest::cubeMissingTriangle(), 128, 128);
    EXPECT_GT(large.rgba[4 * (127 * 128 + 1) + 3], 0); // the legend's panel
    const auto mesh = stltest::cubeMissingTriangle().mesh();
    const Picture without =
        stlio::renderMesh(*mesh, stlio::findDefects(*mesh), {128, 128, /*legend=*/false});
    EXPECT_EQ(without.rgba[4 * (127 * 128 + 1) + 3], 0);
}

TEST(MeshPicture, SamePixelsOnEveryRunAndThread) {
    const auto mesh = stltest::sphereWithTurnedVoid().mesh();
    const stlio::MeshDefects defects = stlio::findDefects(*mesh);
    const Picture first = stlio::renderMesh(*mesh, defects, {200, 150});
    std::vector<Picture> others(4);
    std::vector<std::thread> threads;
    for (Picture& other : others)
        threads.emplace_back([&] { other = stlio::renderMesh(*mesh, defects, {200, 150}); });
    for (std::thread& t : threads)
        t.join();
    for (const Picture& other : others)
        EXPECT_EQ(other.rgba, first.rgba);
    EXPECT_EQ(stlio::encodePng(first), stlio::encodePng(others[0]));
}

TEST(MeshPicture, DefectsFromTheCallersMeasuresAreTheSame) {
    for (const Fixture& fixture : fixtures) {
        const auto mesh = fixture.make().mesh();
        stlio::MeshMeasures measures;
        const stlio::MeshDefects found = stlio::findDefects(*mesh, &measures);
        std::vector<std::uint32_t> shellOf;
        const stlio::MeshMeasures again = stlio::measureNestedMesh(*mesh, shellOf);
        const stlio::MeshDefects given = stlio::findDefects(*mesh, again, shellOf);
        // The odd edges as the census lists them while it counts: the same, in the same order.
        std::vector<std::uint32_t> shellsToo;
        std::vector<stlio::OddMeshEdge> oddEdges;
        const stlio::MeshMeasures listing = stlio::measureNestedMesh(*mesh, shellsToo, oddEdges);
        EXPECT_EQ(shellsToo, shellOf) << fixture.name;
        const stlio::MeshDefects listed = stlio::findDefects(listing, shellsToo, oddEdges);
        for (const stlio::MeshDefects* other : {&given, &listed}) {
            EXPECT_EQ(found.openEdges, other->openEdges) << fixture.name;
            EXPECT_EQ(found.overusedEdges, other->overusedEdges) << fixture.name;
            EXPECT_EQ(found.inconsistentEdges, other->inconsistentEdges) << fixture.name;
            EXPECT_EQ(found.turned, other->turned) << fixture.name;
        }
        EXPECT_EQ(measures.census.openEdges, static_cast<long long>(found.openEdges.size()))
            << fixture.name;
        EXPECT_EQ(measures.census.inconsistentEdges,
                  static_cast<long long>(found.inconsistentEdges.size()))
            << fixture.name;
    }
    const auto missing = stltest::cubeMissingTriangle().mesh();
    stlio::MeshDefects open = stlio::findDefects(*missing);
    std::sort(open.openEdges.begin(), open.openEdges.end(), [](auto a, auto b) {
        return std::pair{a.lower, a.upper} < std::pair{b.lower, b.upper};
    });
    // The top's triangle {4, 5, 7} gone: its three sides.
    EXPECT_EQ(open.openEdges, (std::vector<stlio::MeshEdge>{{4, 5}, {4, 7}, {5, 7}}));
}

TEST(MeshPicture, UnusableInputDrawsNothingAndTheSizeIsChecked) {
    const auto empty = stltest::makeMesh({}, {});
    const Picture nothing = stlio::renderMesh(*empty, {}, {32, 16});
    EXPECT_EQ(nothing.rgba, std::vector<std::uint8_t>(32 * 16 * 4, 0));

    // A vertex at infinity and a NaN: the triangles using them are left out, the rest drawn.
    stltest::MeshParts parts = stltest::closedCube();
    parts.points.push_back({std::numeric_limits<float>::infinity(), 0, 0});
    parts.points.push_back({std::numeric_limits<float>::quiet_NaN(), 0, 0});
    parts.triangles.push_back({0, 8, 9});
    parts.triangles.push_back({0, 1, 42}); // an index outside the vertices
    const Picture cube = pictureOf(stltest::closedCube());
    const Picture withBad = pictureOf(parts);
    long long opaqueCube = 0, opaqueBad = 0;
    for (std::size_t i = 3; i < cube.rgba.size(); i += 4) {
        opaqueCube += cube.rgba[i] == 255;
        opaqueBad += withBad.rgba[i] == 255;
    }
    EXPECT_GT(opaqueBad, opaqueCube / 2);

    const auto mesh = stltest::closedCube().mesh();
    for (const auto& [w, h] : {std::pair{0, 10}, {10, 0}, {-1, 5}, {stlio::maxPictureSide + 1, 8}})
        EXPECT_THROW(stlio::renderMesh(*mesh, {}, {w, h}), std::invalid_argument) << w << "x" << h;
    const Picture line = stlio::renderMesh(*mesh, {}, {1, 1});
    EXPECT_EQ(line.rgba.size(), 4u);
}

TEST(PngCodec, BytesReadBackAsThePictureAndGarbageIsRefused) {
    const Picture picture = pictureOf(stltest::cubeWithFin(), 96, 64);
    const std::vector<std::uint8_t> png = stlio::encodePng(picture);
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
    const Picture back = stlio::decodePng(png);
    EXPECT_EQ(back.width, 96);
    EXPECT_EQ(back.height, 64);
    EXPECT_EQ(back.rgba, picture.rgba);
    constexpr std::size_t colourType = 25; // in IHDR, after the signature and the chunk's head
    EXPECT_EQ(png[colourType], 3) << "a flat-shaded picture is stored as a palette";

    // Past 256 colours, RGBA; a palette of exactly 256, and translucent ones, read back whole.
    for (const int colours : {256, 257, 1000}) {
        Picture many{40, 25, std::vector<std::uint8_t>(4 * 40 * 25)};
        for (std::size_t i = 0; i < many.rgba.size() / 4; ++i) {
            const std::size_t c = i % static_cast<std::size_t>(colours);
            many.rgba[4 * i] = static_cast<std::uint8_t>(c);
            many.rgba[4 * i + 1] = static_cast<std::uint8_t>(c >> 8);
            many.rgba[4 * i + 3] = static_cast<std::uint8_t>(c % 3 == 0 ? 128 : 255);
        }
        const std::vector<std::uint8_t> bytes = stlio::encodePng(many);
        EXPECT_EQ(bytes[colourType], colours <= 256 ? 3 : 6) << colours;
        EXPECT_EQ(stlio::decodePng(bytes).rgba, many.rgba) << colours;
    }

    EXPECT_THROW(stlio::decodePng({'n', 'o', 't'}), std::runtime_error);
    std::vector<std::uint8_t> cut(png.begin(), png.begin() + png.size() / 2);
    EXPECT_THROW(stlio::decodePng(cut), std::runtime_error);
    EXPECT_THROW(stlio::encodePng(Picture{2, 2, std::vector<std::uint8_t>(3)}), std::runtime_error);
}

} // namespace
