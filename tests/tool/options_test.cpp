// stlio's clean-up options and its JSON document, read back as a script would read it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "mesh_builder.h"
#include "tool_run.h"

namespace {

using nlohmann::json;
using stltest::Facet;
using stltool::runTool;
using ::testing::Contains;
using ::testing::Not;

// The unit cube scaled by 10 and moved off the origin: volume 1000, area 600, 8 corners.
std::vector<Facet> cube() {
    std::vector<Facet> facets = stltest::cubeFacets();
    for (Facet& f : facets)
        for (stltest::Vec3* v : {&f.v1, &f.v2, &f.v3})
            *v = {10 * v->x + 5, 10 * v->y - 3, 10 * v->z + 2};
    return facets;
}

std::vector<Facet> cubeWithDuplicate() {
    std::vector<Facet> facets = cube();
    facets.push_back(facets[4]);
    return facets;
}

// One corner of one facet a thousandth off its neighbours' corner.
std::vector<Facet> cubeWithGap() {
    std::vector<Facet> facets = cube();
    facets[0].v1.x += 0.001f;
    return facets;
}

class JsonRun : public ::testing::Test {
protected:
    // stlio --json ARGS; its output parsed, standard error checked empty.
    json run(std::vector<std::string> args, int expectedStatus = 0) {
        args.insert(args.begin(), "--json");
        const auto result = runTool(args, scratch);
        EXPECT_EQ(result.status, expectedStatus);
        EXPECT_EQ(result.err, "") << "a successful --json run writes nothing else";
        const json document = json::parse(result.out, nullptr, false);
        EXPECT_FALSE(document.is_discarded()) << result.out;
        return document;
    }

    stltest::TempDir scratch;
};

TEST_F(JsonRun, CubeMeasuresInBothForms) {
    const std::string ascii = scratch.write("cube.stl", stltest::asciiStl(cube(), "cube"));
    const std::string binary = scratch.write("cube-bin.stl", stltest::binaryStl(cube()));
    const json doc = run({ascii, binary});
    EXPECT_EQ(doc["tool"], "stlio");
    EXPECT_EQ(doc["version"], STLIO_VERSION_TEXT);
    EXPECT_EQ(doc["exitStatus"], 0);
    ASSERT_EQ(doc["files"].size(), 2u);

    struct Expect {
        const char* format;
        double signedVolume; // the binary reader stores facets clockwise about their normals
    };
    const Expect expect[] = {{"ascii", 1000.0}, {"binary", -1000.0}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(expect[i].format);
        const json& file = doc["files"][i];
        EXPECT_EQ(file["outcome"], "complete");
        EXPECT_EQ(file["exitStatus"], 0);
        EXPECT_EQ(file["format"], expect[i].format);
        EXPECT_EQ(file["trianglesRead"], 12);
        // Only a binary file stores normals for the importer to keep.
        EXPECT_EQ(file.contains("zeroNormalFacets"), i == 1);
        const json& mesh = file["mesh"];
        EXPECT_EQ(mesh["vertices"], 8);
        EXPECT_EQ(mesh["triangles"], 12);
        EXPECT_EQ(mesh["closed"], true);
        EXPECT_NEAR(mesh["volume"].get<double>(), 1000.0, 1e-6);
        EXPECT_NEAR(mesh["signedVolume"].get<double>(), expect[i].signedVolume, 1e-6);
        EXPECT_NEAR(mesh["area"].get<double>(), 600.0, 1e-6);
        EXPECT_EQ(mesh["boundingBox"]["min"], json({5.0, -3.0, 2.0}));
        EXPECT_EQ(mesh["boundingBox"]["max"], json({15.0, 7.0, 12.0}));
        EXPECT_EQ(mesh["edges"],
                  json({{"total", 18}, {"usedByOne", 0}, {"usedByTwo", 18}, {"usedByMore", 0}}));
        EXPECT_EQ(file["model"]["product"], "stlProduct");
        EXPECT_EQ(file["model"]["lengthUnit"], "mm");
        EXPECT_EQ(file["log"].back(), std::string("Importing ") + (i == 0 ? "ASCII" : "binary") +
                                          " STL file " + file["path"].get<std::string>());
    }
    EXPECT_EQ(doc["files"][0]["model"]["shape"], "cube");
    EXPECT_EQ(doc["files"][1]["model"]["shape"], "cube-bin");
}

// Each flag changes the "stl" option group, and the clean-up shows it in the counts.
struct OptionCase {
    const char* name;
    std::vector<std::string> flags;
    std::vector<Facet> (*facets)();
    int vertices, triangles;
    int usedByOne, usedByMore;
    bool merge, deleteDuplicates;
    double tolerance;
    const char* toleranceLine; // the log line that names the tolerance; null when none
};

const OptionCase optionCases[] = {
    {"defaults", {}, cube, 8, 12, 0, 0, true, true, 1e-5, "Merge vertices tolerance is 0.000010"},
    // Compaction only: every facet keeps its own three corners.
    {"noMerge", {"--no-merge"}, cube, 36, 12, 36, 0, false, true, 1e-5, nullptr},
    {"duplicateRemoved",
     {},
     cubeWithDuplicate,
     8,
     12,
     0,
     0,
     true,
     true,
     1e-5,
     "Merge vertices tolerance is 0.000010"},
    {"duplicateKept",
     {"--keep-duplicates"},
     cubeWithDuplicate,
     8,
     13,
     0,
     3,
     true,
     false,
     1e-5,
     "Merge vertices tolerance is 0.000010"},
    // The moved corner and the corner it left each keep two edges to themselves.
    {"gapKeptApart",
     {},
     cubeWithGap,
     9,
     12,
     4,
     0,
     true,
     true,
     1e-5,
     "Merge vertices tolerance is 0.000010"},
    {"gapClosedByTolerance",
     {"--tolerance", "0.01"},
     cubeWithGap,
     8,
     12,
     0,
     0,
     true,
     true,
     0.01,
     "Merge vertices tolerance is 0.010000"},
    {"toleranceZero",
     {"--tolerance", "0"},
     cube,
     8,
     12,
     0,
     0,
     true,
     true,
     0.0,
     "Merge vertices tolerance is 0.000000"},
};

void PrintTo(const OptionCase& c, std::ostream* out) {
    *out << c.name;
}

class OptionTest : public JsonRun, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(OptionTest, FlagsReachTheCleanUp) {
    const OptionCase& c = GetParam();
    const std::string file = scratch.write("part.stl", stltest::asciiStl(c.facets()));
    std::vector<std::string> args = c.flags;
    args.push_back(file);
    const json doc = run(args);

    const json& options = doc["options"];
    EXPECT_EQ(options["wantMergeVertices"], c.merge);
    EXPECT_EQ(options["wantDeleteDuplicateTris"], c.deleteDuplicates);
    // The shortest decimal that reads back as the float the importer holds, not the float
    // widened to a double: 1e-05, not 9.999999747378752e-06.
    EXPECT_EQ(options["mergeVerticesTolerance"].get<double>(), c.tolerance);

    const json& report = doc["files"][0];
    const json& mesh = report["mesh"];
    EXPECT_EQ(mesh["vertices"], c.vertices);
    EXPECT_EQ(mesh["triangles"], c.triangles);
    EXPECT_EQ(mesh["edges"]["usedByOne"], c.usedByOne);
    EXPECT_EQ(mesh["edges"]["usedByMore"], c.usedByMore);
    EXPECT_EQ(mesh["closed"], c.usedByOne == 0 && c.usedByMore == 0);
    EXPECT_EQ(mesh["volume"].is_null(), !mesh["closed"].get<bool>());

    const auto log = report["log"].get<std::vector<std::string>>();
    // The importer logs the options it was given: the tolerance it uses, and each option on.
    if (c.toleranceLine) {
        EXPECT_THAT(log, Contains(c.toleranceLine));
        EXPECT_THAT(log, Contains("STLImport option 'wantMergeVertices' is true"));
    } else {
        EXPECT_THAT(log, Not(Contains("STLImport option 'wantMergeVertices' is true")));
    }
    EXPECT_EQ(
        std::count(log.begin(), log.end(), "STLImport option 'wantDeleteDuplicateTris' is true"),
        c.deleteDuplicates ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Flags, OptionTest, ::testing::ValuesIn(optionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(JsonRun, TreeGoesIntoTheDocument) {
    const std::string file = scratch.write("cube.stl", stltest::asciiStl(cube(), "cube"));
    const json doc = run({"--tree", file});
    const json& tree = doc["files"][0]["tree"];
    // Once, as the file's own member: not again inside "model".
    EXPECT_FALSE(doc["files"][0]["model"].contains("tree"));
    EXPECT_EQ(tree["class"], "model");
    // Down the product's branch to the mesh: shape, set, mesh item, detail, data, wrapper.
    const json* node = &tree;
    for (const char* cls :
         {"shape_definition_representation", "geometric_shape_representation", "geometric_set",
          "geometric_mesh", "mesh_detail", "mesh_data", "velmo_mesh"}) {
        ASSERT_TRUE(node->contains("children")) << (*node)["class"] << " has no children";
        const json* next = nullptr;
        for (const json& child : node->at("children"))
            if (child["class"] == cls)
                next = &child;
        ASSERT_NE(next, nullptr) << "no " << cls << " below " << (*node)["class"];
        node = next;
    }
    EXPECT_EQ((*node)["detail"], "8 vertices, 12 triangles");
}

// A legacy file name (Latin-1 bytes) opens, and its bytes come out as U+FFFD, never as
// invalid JSON or an abort.
TEST_F(JsonRun, NameThatIsNotUtf8StillGivesValidJson) {
    const std::string file = scratch.write("caf\xe9.stl", stltest::asciiStl(cube()));
    const json doc = run({file});
    EXPECT_EQ(doc["files"][0]["outcome"], "complete");
    EXPECT_EQ(doc["files"][0]["model"]["shape"], "caf\xef\xbf\xbd");
}

// What base64 encodes, for a JSON member that holds a path's bytes.
std::string fromBase64(const std::string& text) {
    const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    unsigned value = 0;
    int bits = 0;
    for (const char c : text) {
        if (c == '=')
            break;
        value = value << 6 | static_cast<unsigned>(digits.find(c));
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<char>((value >> bits) & 0xff));
        }
    }
    return bytes;
}

// A path is printed on one line in text, its control bytes and the bytes that are not UTF-8 as
// \xNN; JSON holds it byte for byte, and where it is not UTF-8 (its bad bytes then U+FFFD) the
// member pathBytes holds it whole in base64. The output's path likewise.
TEST(PathText, EscapedInTextAndKeptInJson) {
    struct Case {
        const char* name;
        std::string file;  // the file's name
        std::string shown; // as the text report prints it
        bool utf8;
    };
    const Case cases[] = {
        {"line_feed", "new\nline.stl", "new\\x0aline.stl", true},
        {"tab_and_escape", "tab\there\x1b[31m.stl", "tab\\x09here\\x1b[31m.stl", true},
        {"c1_control", "csi\xc2\x9b.stl", "csi\\xc2\\x9b.stl", true},
        {"latin1", "caf\xe9.stl", "caf\\xe9.stl", false},
        {"cut_sequence", "cut\xe2\x82.stl", "cut\\xe2\\x82.stl", false},
        {"unicode", "f\xc3\xbcr.stl", "f\xc3\xbcr.stl", true},
    };
    stltest::TempDir scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stltest::TempDir folder;
        const std::string input = folder.write(c.file, stltest::asciiStl(cube()));
        const std::string output = folder.path("out-" + c.file);
        const std::string shownInput = folder.path(c.shown);
        const std::string shownOutput = folder.path("out-" + c.shown);

        const auto text = runTool({"-o", output, input}, scratch);
        EXPECT_EQ(text.status, 0);
        const std::vector<std::string> lines = stltool::linesOf(text.out);
        ASSERT_GE(lines.size(), 5u);
        EXPECT_EQ(lines[0], shownInput);
        // The importer's line naming the file is escaped as the path is (a line feed in it
        // ends the importer's line, which the tool cannot tell from the end of the message).
        if (c.file.find('\n') == std::string::npos) {
            EXPECT_EQ(lines[4], "  log: Importing ASCII STL file " + shownInput);
        }
        EXPECT_THAT(text.out, ::testing::HasSubstr("\n  written         " + shownOutput +
                                                   ": binary STL, 12 triangles\n"));
        const auto missing = runTool({"-q", input + ".gone"}, scratch);
        EXPECT_EQ(missing.err.substr(0, missing.err.find(": no such file")),
                  "stlio: " + shownInput + ".gone");

        const auto jsonLine = runTool({"--jsonl", "-o", output, input}, scratch);
        const json file = json::parse(jsonLine.out);
        for (const auto& [object, path] : {std::pair{file, input}, {file["output"], output}}) {
            if (c.utf8) {
                EXPECT_EQ(object["path"], path);
                EXPECT_FALSE(object.contains("pathBytes"));
            } else {
                EXPECT_EQ(fromBase64(object["pathBytes"]), path);
                EXPECT_NE(object["path"].get<std::string>().find("\xef\xbf\xbd"),
                          std::string::npos);
            }
        }
    }
}

TEST_F(JsonRun, WithoutTreeTheDocumentHasNone) {
    const std::string file = scratch.write("cube.stl", stltest::asciiStl(cube()));
    const json report = run({file})["files"][0];
    EXPECT_FALSE(report.contains("tree"));
    EXPECT_FALSE(report["model"].contains("tree"));
}

// "-" is standard input, from a file (read in place) or a pipe (held in memory), and leaves no
// temporary file; the report names it <stdin>.
TEST_F(JsonRun, DashReadsStandardInput) {
    const std::string bytes = stltest::binaryStl(cube());
    const std::string input = scratch.write("in.stl", bytes);
    const std::string tmp = scratch.path("tmp");
    std::filesystem::create_directory(tmp);
    const stltool::ScopedEnv tmpdir("TMPDIR", tmp);

    const auto fromFile = runTool({"--json", "-"}, scratch, input);
    EXPECT_EQ(fromFile.status, 0) << fromFile.err;
    const json file = json::parse(fromFile.out)["files"][0];
    EXPECT_EQ(file["path"], "<stdin>");
    EXPECT_EQ(file["log"].back(), "Importing binary STL file <stdin>");
    EXPECT_EQ(file["mesh"]["triangles"], 12);
    EXPECT_EQ(fromFile.out.find(tmp), std::string::npos) << "the copy's path shows";

    const auto piped = stltool::runToolPiped({"-q", "-"}, scratch, bytes);
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(stltool::linesOf(piped.out).front(), "<stdin>");
    EXPECT_THAT(piped.out, ::testing::HasSubstr("after clean-up  8 vertices, 12 triangles"));

    EXPECT_TRUE(std::filesystem::is_empty(tmp)) << "the copy was left behind";
}

// A tolerance that shapes the mesh is said on standard error, and in the document, written as
// the shortest decimal that reads back as the float the importer uses.
TEST_F(JsonRun, ToleranceThatCollapsesGetsAWarning) {
    struct Case {
        const char* given;
        const char* said;
    };
    const std::string file = scratch.write("cube.stl", stltest::asciiStl(cube()));
    for (const Case& c : {Case{"1e6", "1e+06"}, Case{"1234567.9", "1234567.9"}}) {
        const auto result = runTool({"--json", "--tolerance", c.given, file}, scratch);
        EXPECT_EQ(result.status, 0);
        const json doc = json::parse(result.out);
        EXPECT_EQ(doc["options"]["mergeVerticesTolerance"], std::stod(c.given));
        const auto warnings = doc["files"][0]["warnings"].get<std::vector<std::string>>();
        ASSERT_EQ(warnings.size(), 2u);
        EXPECT_EQ(warnings[0], std::string("the merge tolerance ") + c.said +
                                   " collapsed 12 of 12 triangles the file writes whole");
        EXPECT_EQ(result.err, "stlio: " + file + ": warning: " + warnings[0] + "\nstlio: " + file +
                                  ": warning: " + warnings[1] + "\n");
    }
}

} // namespace
