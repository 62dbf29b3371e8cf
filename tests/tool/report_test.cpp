// What stlio tells about a mesh: winding, shells, the clean-up's counts, titles and
// coordinates that are not finite, on small files that show each fault.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "stl_bytes.h"
#include "tool_run.h"

namespace {

using nlohmann::json;
using stltest::Facet;
using stltool::runTool;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

std::vector<Facet> movedCube(float dx) {
    std::vector<Facet> facets = stltest::cubeFacets();
    for (Facet& f : facets)
        for (stltest::Vec3* v : {&f.v1, &f.v2, &f.v3})
            v->x += dx;
    return facets;
}

std::vector<Facet> cube() {
    return movedCube(0);
}

// One facet wound the other way, its normal turned with it (the binary reader orders corners
// by the normal): still closed, no longer consistent.
std::vector<Facet> cubeWithReversedFacet() {
    std::vector<Facet> facets = cube();
    std::swap(facets[5].v2, facets[5].v3);
    stltest::Vec3& n = facets[5].normal;
    n = {-n.x, -n.y, -n.z};
    return facets;
}

// Two unit cubes apart: two shells in one file.
std::vector<Facet> twoCubes() {
    std::vector<Facet> facets = cube();
    for (const Facet& f : movedCube(3))
        facets.push_back(f);
    return facets;
}

// One facet repeated and one written with two equal corners.
std::vector<Facet> cubeWithDuplicateAndCollapsed() {
    std::vector<Facet> facets = cube();
    facets.push_back(facets[2]);
    facets.push_back({{0, 0, 1}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}});
    return facets;
}

// A closed surface with no inside: a square written face up, then face down split along the
// other diagonal (so no triangle repeats another), every corner in z = 0.
std::vector<Facet> flatPillow() {
    const stltest::Vec3 p0{0, 0, 0}, p1{1, 0, 0}, p2{1, 1, 0}, p3{0, 1, 0};
    const stltest::Vec3 up{0, 0, 1}, down{0, 0, -1};
    return {{up, p0, p1, p2}, {up, p0, p2, p3}, {down, p1, p0, p3}, {down, p1, p3, p2}};
}

std::vector<Facet> cubeWithNaNCorner() {
    std::vector<Facet> facets = cube();
    facets[0].v1.x = std::numeric_limits<float>::quiet_NaN();
    return facets;
}

class ReportTest : public ::testing::Test {
protected:
    // The one file object of `stlio --json ARGS FILE`.
    json fileReport(const std::string& file, std::vector<std::string> args = {}) {
        args.insert(args.begin(), "--json");
        args.push_back(file);
        const auto run = runTool(args, scratch);
        EXPECT_EQ(run.status, 0) << run.err;
        const json doc = json::parse(run.out, nullptr, false);
        EXPECT_FALSE(doc.is_discarded()) << run.out;
        return doc.is_discarded() ? json() : doc["files"][0];
    }

    stltest::TempDir scratch;
};

// The mesh members a script reads to trust a volume.
struct WindingCase {
    const char* name;
    std::vector<Facet> (*facets)();
    bool binary;
    int inconsistentEdges;
    int shells;
    int shellTriangles; // in each shell
    bool hasVolume;
    double volume;
};

const WindingCase windingCases[] = {
    {"cube", cube, false, 0, 1, 12, true, 1.0},
    {"reversedFacet", cubeWithReversedFacet, false, 3, 1, 12, false, 0.0},
    {"reversedFacetBinary", cubeWithReversedFacet, true, 3, 1, 12, false, 0.0},
    {"twoBodies", twoCubes, false, 0, 2, 12, true, 2.0},
    {"flatPillow", flatPillow, false, 0, 1, 4, true, 0.0},
};

void PrintTo(const WindingCase& c, std::ostream* out) {
    *out << c.name;
}

class WindingTest : public ReportTest, public ::testing::WithParamInterface<WindingCase> {};

TEST_P(WindingTest, VolumeOnlyForClosedConsistentShells) {
    const WindingCase& c = GetParam();
    const std::string file = scratch.write("part.stl", c.binary ? stltest::binaryStl(c.facets())
                                                                : stltest::asciiStl(c.facets()));
    const json mesh = fileReport(file)["mesh"];
    EXPECT_EQ(mesh["closed"], true);
    EXPECT_EQ(mesh["orientation"], json({{"consistent", c.inconsistentEdges == 0},
                                         {"inconsistentEdges", c.inconsistentEdges}}));
    ASSERT_EQ(mesh["shells"].size(), static_cast<std::size_t>(c.shells));
    if (!c.hasVolume)
        EXPECT_TRUE(mesh["volume"].is_null());
    else
        EXPECT_NEAR(mesh["volume"].get<double>(), c.volume, 1e-6);
    for (const json& shell : mesh["shells"]) {
        EXPECT_EQ(shell["triangles"], c.shellTriangles);
        EXPECT_EQ(shell["closed"], true);
        EXPECT_EQ(shell["orientation"]["inconsistentEdges"], c.inconsistentEdges);
        EXPECT_EQ(shell["volume"].is_null(), !c.hasVolume);
    }
}

INSTANTIATE_TEST_SUITE_P(Meshes, WindingTest, ::testing::ValuesIn(windingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The importer keeps a zero-normal facet as read but turns the others: the winding breaks, and
// the text says why, once, with the count.
TEST_F(ReportTest, BinaryZeroNormalBreaksTheWindingAndIsCounted) {
    std::vector<Facet> facets = cube();
    facets[7].normal = {0, 0, 0};
    const std::string file = scratch.write("cube.stl", stltest::binaryStl(facets, "cube"));

    const json report = fileReport(file);
    EXPECT_EQ(report["zeroNormalFacets"], 1);
    EXPECT_EQ(report["mesh"]["orientation"]["inconsistentEdges"], 3);
    EXPECT_TRUE(report["mesh"]["volume"].is_null());

    const auto lines = stltool::linesOf(runTool({"-q", file}, scratch).out);
    EXPECT_THAT(lines, Contains("  binary facets   stored clockwise about the normals in the "
                                "file, so a well-made closed part faces inwards; 1 facet with a "
                                "zero normal kept as read"));
    EXPECT_THAT(lines, Contains("  volume          none: closed, but 3 edges are run the same "
                                "way by both their triangles (reversed facets)"));
    EXPECT_THAT(lines, Contains("  winding         inconsistent: 3 of 18 shared edges are run "
                                "the same way by both their triangles"));
}

// Each shell is judged on its own: a sound cube beside one with a side missing.
TEST_F(ReportTest, ShellsAreJudgedApart) {
    std::vector<Facet> facets = cube();
    std::vector<Facet> open = movedCube(3);
    open.pop_back();
    facets.insert(facets.end(), open.begin(), open.end());
    const json mesh = fileReport(scratch.write("part.stl", stltest::asciiStl(facets)))["mesh"];
    EXPECT_EQ(mesh["closed"], false);
    EXPECT_TRUE(mesh["volume"].is_null());
    ASSERT_EQ(mesh["shells"].size(), 2u);
    EXPECT_NEAR(mesh["shells"][0]["volume"].get<double>(), 1.0, 1e-6);
    EXPECT_EQ(mesh["shells"][1]["triangles"], 11);
    EXPECT_EQ(mesh["shells"][1]["closed"], false);
    EXPECT_TRUE(mesh["shells"][1]["volume"].is_null());
    EXPECT_EQ(mesh["edges"]["usedByOne"], 3);
}

TEST_F(ReportTest, TwoBodiesAreListedAsShells) {
    const std::string file = scratch.write("two.stl", stltest::asciiStl(twoCubes()));
    const auto lines = stltool::linesOf(runTool({"-q", file}, scratch).out);
    EXPECT_THAT(lines,
                Contains("  shells          2: separate parts, no edge shared between them"));
    EXPECT_THAT(lines, Contains("    shell 2: 12 triangles, volume 1 mm³ (closed; triangles "
                                "face outwards)"));
}

TEST_F(ReportTest, CleanUpCountsWhatItRemoved) {
    const std::string file =
        scratch.write("part.stl", stltest::asciiStl(cubeWithDuplicateAndCollapsed()));
    const json report = fileReport(file);
    // 42 corners read, 8 kept: the collapsed facet's repeated corner and 33 more merged.
    EXPECT_EQ(report["cleanup"], json({{"verticesMerged", 34},
                                       {"degenerateRemoved", 1},
                                       {"duplicatesRemoved", 1},
                                       {"unusedVerticesRemoved", 0}}));
    EXPECT_EQ(report["mesh"]["triangles"], 12);
    // The collapsed facet was written so: the tolerance is not to blame.
    EXPECT_EQ(report["warnings"], json::array());

    const auto run = runTool({"-q", "--keep-duplicates", "--no-merge", file}, scratch);
    EXPECT_THAT(run.out, HasSubstr("  clean-up        0 vertices merged, 0 collapsed triangles "
                                   "dropped, 0 duplicates removed, 0 unused vertices dropped\n"));
}

// Two facets, the second written with two equal corners: the clean-up drops it, and the report
// lays that to the file, not to the tolerance, however the file spells its keywords.
struct WrittenCollapseCase {
    const char* name;
    std::string bytes;
};

std::string twoFacetsOneCollapsed(bool upperCaseVertex) {
    const std::vector<Facet> facets = {stltest::unitFacet(),
                                       {{0, 0, 1}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}}};
    std::string text = stltest::asciiStl(facets);
    for (std::size_t at = text.find("vertex"); upperCaseVertex && at != std::string::npos;
         at = text.find("vertex", at))
        text.replace(at, 6, "VERTEX");
    return text;
}

const WrittenCollapseCase writtenCollapseCases[] = {
    {"ascii", twoFacetsOneCollapsed(false)},
    {"asciiUpperCaseVertex", twoFacetsOneCollapsed(true)},
    {"binary",
     stltest::binaryStl({stltest::unitFacet(), {{0, 0, 1}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}}})},
};

void PrintTo(const WrittenCollapseCase& c, std::ostream* out) {
    *out << c.name;
}

class WrittenCollapseTest : public ReportTest,
                            public ::testing::WithParamInterface<WrittenCollapseCase> {};

TEST_P(WrittenCollapseTest, IsTheFilesDoingNotTheTolerances) {
    const std::string file = scratch.write("two.stl", GetParam().bytes);
    const json report = fileReport(file);
    EXPECT_EQ(report["cleanup"]["degenerateRemoved"], 1);
    EXPECT_EQ(report["warnings"], json::array());
    const auto run = runTool({"-q", file}, scratch);
    EXPECT_THAT(run.out, HasSubstr("1 collapsed triangle dropped (1 written with equal corners)"));
    EXPECT_EQ(run.err, "");
}

INSTANTIATE_TEST_SUITE_P(Files, WrittenCollapseTest, ::testing::ValuesIn(writtenCollapseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Counts of one take the singular, every other count the plural, zero included.
struct CountWordsCase {
    const char* name;
    std::vector<Facet> facets;
    std::vector<std::string> lines;
};

// Two triangles that meet in one corner only: one vertex merged, nothing else removed.
std::vector<Facet> bowTie() {
    return {stltest::unitFacet(), {{0, 0, 1}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}}};
}

// The cube and, apart from it, one triangle of its own: a shell of one triangle.
std::vector<Facet> cubeAndTriangle() {
    std::vector<Facet> facets = cube();
    facets.push_back({{0, 0, 1}, {5, 0, 0}, {6, 0, 0}, {5, 1, 0}});
    return facets;
}

TEST_F(ReportTest, CountsOfOneAreSingular) {
    const CountWordsCase cases[] = {
        {"oneTriangle",
         {stltest::unitFacet()},
         {"  clean-up        0 vertices merged, 0 collapsed triangles dropped, 0 duplicates "
          "removed, 0 unused vertices dropped",
          "  after clean-up  3 vertices, 1 triangle"}},
        {"oneOfEachRemoved",
         cubeWithDuplicateAndCollapsed(),
         {"  clean-up        34 vertices merged, 1 collapsed triangle dropped (1 written with "
          "equal corners), 1 duplicate removed, 0 unused vertices dropped"}},
        {"oneVertexMerged",
         bowTie(),
         {"  clean-up        1 vertex merged, 0 collapsed triangles dropped, 0 duplicates "
          "removed, 0 unused vertices dropped",
          "  after clean-up  5 vertices, 2 triangles"}},
        {"shellOfOneTriangle",
         cubeAndTriangle(),
         {"    shell 2: 1 triangle, volume none: the mesh is not closed"}},
    };
    for (const CountWordsCase& c : cases) {
        const std::string file = scratch.write("part.stl", stltest::asciiStl(c.facets));
        const auto lines = stltool::linesOf(runTool({"-q", file}, scratch).out);
        for (const std::string& line : c.lines)
            EXPECT_THAT(lines, Contains(line)) << c.name;
    }
}

// The box's figures carry the digits float coordinates of its size hold, no more.
struct BoxCase {
    const char* name;
    float scale, dz; // the unit cube scaled, then moved along z
    float atZero;    // what the corners at z = 0 after the move are written as instead
    const char* line;
};

TEST_F(ReportTest, BoxFiguresKeepThePrecisionOfTheData) {
    const BoxCase cases[] = {
        // The top an exporter's rounding left just below zero.
        {"sideOfFourTopAtRounding", 4, -4, -3.46945e-15f,
         "  bounding box    x 0 .. 4, y 0 .. 4, z -4 .. 0 mm (size 4 x 4 x 4)"},
        // A small part has those digits.
        {"smallPart", 4e-3f, 1e-3f, 0,
         "  bounding box    x 0 .. 0.004, y 0 .. 0.004, z 0.001 .. 0.005 mm (size 0.004 x 0.004 x "
         "0.004)"},
        // On a side of 4 floats hold 4.8e-7: a corner above it is kept, one below is 0.
        {"aboveTheFloatStep", 4, 5e-7f, 0,
         "  bounding box    x 0 .. 4, y 0 .. 4, z 5e-07 .. 4 mm (size 4 x 4 x 4)"},
        {"belowTheFloatStep", 4, 4e-7f, 0,
         "  bounding box    x 0 .. 4, y 0 .. 4, z 0 .. 4 mm (size 4 x 4 x 4)"},
    };
    for (const BoxCase& c : cases) {
        std::vector<Facet> facets = cube();
        for (Facet& f : facets)
            for (stltest::Vec3* v : {&f.v1, &f.v2, &f.v3}) {
                *v = {v->x * c.scale, v->y * c.scale, v->z * c.scale + c.dz};
                if (v->z == 0)
                    v->z = c.atZero;
            }
        const std::string file = scratch.write("box.stl", stltest::binaryStl(facets));
        EXPECT_THAT(stltool::linesOf(runTool({"-q", file}, scratch).out), Contains(c.line))
            << c.name;
    }
}

// A tolerance that collapses every triangle leaves no surface: the report says the mesh is
// empty and claims no winding, closure or volume for it.
TEST_F(ReportTest, MeshCollapsedToNothingIsReportedEmpty) {
    const std::string file = scratch.write("cube.stl", stltest::asciiStl(cube(), "cube"));
    const json report = fileReport(file, {"--tolerance", "10"});
    const json& mesh = report["mesh"];
    EXPECT_EQ(mesh["triangles"], 0);
    for (const char* claim : {"volume", "signedVolume", "orientation", "boundingBox"})
        EXPECT_TRUE(mesh[claim].is_null()) << claim;
    EXPECT_EQ(mesh["closed"], false);
    EXPECT_EQ(mesh["shells"], json::array());

    const auto run = runTool({"-q", "--tolerance", "10", file}, scratch);
    EXPECT_EQ(run.status, 0);
    const auto lines = stltool::linesOf(run.out);
    EXPECT_THAT(lines, Contains("  bounding box    none: no triangle is left"));
    EXPECT_THAT(lines, Contains("  outcome         complete model, but empty (no triangle is "
                                "left): product \"stlProduct\" with shape \"cube\""));
    for (const char* claim : {"volume", "winding", "edges", "shells", "surface area"})
        EXPECT_THAT(run.out, Not(HasSubstr("  " + std::string(claim) + " "))) << claim;
}

TEST_F(ReportTest, NonFiniteCornerClaimsNoMeasure) {
    const std::string file = scratch.write("corner.stl", stltest::binaryStl(cubeWithNaNCorner()));
    const json mesh = fileReport(file)["mesh"];
    EXPECT_EQ(mesh["nonFiniteVertices"], 1);
    for (const char* measure : {"area", "volume", "signedVolume", "boundingBox"})
        EXPECT_TRUE(mesh[measure].is_null()) << measure;

    const std::string text = runTool({"-q", file}, scratch).out;
    EXPECT_THAT(text, HasSubstr("  non-finite      1 vertex with a NaN or infinite coordinate: "
                                "no bounding box, area or volume\n"));
    EXPECT_THAT(text, HasSubstr("  volume          none: coordinates that are not finite\n"));
    EXPECT_THAT(text, Not(HasSubstr("nan")));
}

// The title as text and JSON show it: the 80 binary title bytes only, or the solid's name. The
// text quotes it as the JSON document writes it, so that quotes in a title stay readable.
struct TitleCase {
    const char* name;
    std::string bytes;
    const char* title;
    const char* inText = nullptr; // the quoted title in text, where it is not as JSON writes it
};

std::string binaryTitled(const std::string& title80) {
    return stltest::binaryStl(stltest::cubeFacets(), title80);
}

const TitleCase titleCases[] = {
    {"asciiName", stltest::asciiStl(stltest::cubeFacets(), "my part"), "my part"},
    {"binaryPaddedWithZeros", binaryTitled("bracket rev 2"), "bracket rev 2"},
    {"binaryTrailingSpaces", binaryTitled("bracket" + std::string(73, ' ')), "bracket"},
    // All 80 bytes used: the facet count that follows is not part of the title.
    {"binaryFull", binaryTitled(std::string(80, 'T')), nullptr},
    // Escapes of unprintable bytes stand as they are, not as JSON doubles their backslash.
    {"binaryControlAndBrokenUtf8", binaryTitled("a\x01\xff\xc3\xa9\tb"),
     "a\\x01\\xff\xc3\xa9\\x09b", "\"a\\x01\\xff\xc3\xa9\\x09b\""},
    {"binaryQuotes", binaryTitled("\"Design2\""), "\"Design2\""},
    {"binaryBackslashes", binaryTitled("C:\\parts\\xyz\\bracket"), "C:\\parts\\xyz\\bracket"},
    {"asciiQuotedName", stltest::asciiStl(stltest::cubeFacets(), "\"lid\" v2"), "\"lid\" v2"},
    // U+00A0, the first printable code point after the C1 controls.
    {"binaryNoBreakSpace",
     binaryTitled("a\xc2\xa0"
                  "b"),
     "a\xc2\xa0"
     "b"},
    // The keyword in capitals, and the word again, in lower case, in the name.
    {"asciiKeywordInCapitals",
     "SOLID a solid part\n" + stltest::asciiStl(stltest::cubeFacets()).substr(11), "a solid part"},
    // The word in lower case only at the end of the name, where the opening finds it.
    {"asciiKeywordInCapitalsNameEndingInIt",
     "SOLID mysolid\n" + stltest::asciiStl(stltest::cubeFacets()).substr(11), "mysolid"},
};

void PrintTo(const TitleCase& c, std::ostream* out) {
    *out << c.name;
}

class TitleTest : public ReportTest, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(TitleTest, TextAndJsonAgree) {
    const TitleCase& c = GetParam();
    const std::string title = c.title ? c.title : std::string(80, 'T');
    const std::string file = scratch.write("part.stl", c.bytes);
    EXPECT_EQ(fileReport(file)["header"], title);
    const std::string inText = c.inText ? c.inText : json(title).dump();
    EXPECT_THAT(runTool({"-q", file}, scratch).out, HasSubstr(" STL, title " + inText + "\n"));
}

INSTANTIATE_TEST_SUITE_P(Titles, TitleTest, ::testing::ValuesIn(titleCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
