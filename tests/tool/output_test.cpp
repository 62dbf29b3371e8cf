// stlio --output and --split-solids as a user runs them: every written file read back by a real
// reader (numpy-stl, meshio; tests/tool/read_back.py) and by the importer, the shells turned to
// face outwards, the input file kept, and a file of several solids refused, then split.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "read_back.h"
#include "stl_bytes.h"
#include "tool_run.h"

namespace {

using nlohmann::json;
using stltest::Facet;
using stltool::runTool;

// The unit cube scaled by 10: volume 1000, 8 corners, its facets counterclockwise seen from
// outside with outward normals, as a well-made file writes them.
std::vector<Facet> cube() {
    std::vector<Facet> facets = stltest::cubeFacets();
    for (Facet& f : facets)
        for (stltest::Vec3* v : {&f.v1, &f.v2, &f.v3})
            *v = {10 * v->x, 10 * v->y, 10 * v->z};
    return facets;
}

std::vector<Facet> withZeroNormals(std::vector<Facet> facets) {
    for (Facet& f : facets)
        f.normal = {0, 0, 0};
    return facets;
}

// What a real reader makes of a file: vertices, triangles, signed volume.
std::array<double, 3> readBack(const std::string& file) {
    return stltest::readBack(STLIO_READ_BACK, file);
}

// numpy-stl's reading of each solid of an ASCII STL file: "name triangles" a line.
std::string solidsReadBack(const std::string& file) {
    const std::string command =
        "/usr/bin/python3 " STLIO_READ_BACK " --solids '" + file + "' 2>/dev/null";
    std::string text;
    if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            text += buffer;
        ::pclose(pipe);
    }
    return text;
}

class OutputRun : public ::testing::Test {
protected:
    json runJson(std::vector<std::string> args, int expectedStatus = 0) {
        args.insert(args.begin(), "--json");
        const auto result = runTool(args, scratch);
        EXPECT_EQ(result.status, expectedStatus) << result.err;
        const json document = json::parse(result.out, nullptr, false);
        EXPECT_FALSE(document.is_discarded()) << result.out;
        return document;
    }

    stltest::TempDir scratch;
};

struct InputCase {
    const char* name;
    std::string bytes;
    long long shellsTurned; // the importer stored the cube facing inwards
};

struct FormatCase {
    const char* file;
    bool ascii;
    double importedVolume; // as the importer reads the written STL back; 0 for other formats
};

TEST_F(OutputRun, EveryFormatReadsBackWithTheSameMeshFacingOutwards) {
    const InputCase inputs[] = {
        {"ascii", stltest::asciiStl(cube(), "cube"), 0},
        // Stored clockwise about the file's outward normals: the shell must be turned.
        {"binary", stltest::binaryStl(cube()), 1},
        // Zero normals: stored as read, facing outwards already.
        {"binary_zero_normals", stltest::binaryStl(withZeroNormals(cube())), 0},
    };
    // The importer stores a well-made binary file clockwise about its normals: it reads the
    // written binary file back facing inwards, the ASCII one outwards.
    const FormatCase formats[] = {
        {"out.stl", false, -1000}, {"out-ascii.stl", true, 1000}, {"out.ply", false, 0},
        {"out.obj", false, 0},     {"out.off", false, 0},
    };
    for (const InputCase& input : inputs) {
        const std::string source = scratch.write(std::string(input.name) + ".stl", input.bytes);
        for (const FormatCase& format : formats) {
            SCOPED_TRACE(std::string(input.name) + " -> " + format.file);
            const std::string target = scratch.path(format.file);
            std::vector<std::string> args = {"-o", target, source};
            if (format.ascii)
                args.push_back("--ascii");
            const json doc = runJson(args);
            const json& output = doc["files"][0]["output"];
            EXPECT_EQ(output["written"], true);
            EXPECT_EQ(output["triangles"], 12);
            EXPECT_EQ(output["shellsTurned"], input.shellsTurned);
            EXPECT_EQ(output["shellsAsImported"], 0);

            const auto [vertices, triangles, volume] = readBack(target);
            EXPECT_EQ(vertices, 8);
            EXPECT_EQ(triangles, 12);
            EXPECT_NEAR(volume, 1000.0, 1e-3);

            if (format.importedVolume != 0) {
                const json readAgain = runJson({target});
                const json& mesh = readAgain["files"][0]["mesh"];
                EXPECT_EQ(mesh["vertices"], 8);
                EXPECT_EQ(mesh["triangles"], 12);
                EXPECT_EQ(mesh["closed"], true);
                EXPECT_NEAR(mesh["signedVolume"].get<double>(), format.importedVolume, 1e-3);
            }
        }
    }
}

TEST_F(OutputRun, BinaryTitleSaysWhatWroteIt) {
    const std::string source =
        scratch.write("titled.stl", stltest::binaryStl(cube(), "solid cube"));
    const std::string target = scratch.path("titled-out.stl");
    runJson({"-o", target, source});
    const std::string expected = "stlio " STLIO_VERSION_TEXT ": solid cube";
    EXPECT_EQ(stltool::readWhole(target).substr(0, expected.size()), expected);
}

// An open shell is written as imported with one warning; a closed one beside it is still turned.
TEST_F(OutputRun, OpenShellIsWrittenAsImportedWithOneWarning) {
    std::vector<Facet> facets = cube();
    // A triangle of its own in the plane z = 0 through the origin: no volume, one open shell.
    facets.push_back({{0, 0, 1}, {-5, -5, 0}, {-4, -5, 0}, {-5, -4, 0}});
    const std::string source = scratch.write("mixed.stl", stltest::binaryStl(facets));
    const std::string target = scratch.path("mixed.ply");
    const auto result = runTool({"-q", "-o", target, source}, scratch);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "stlio: " + source + ": warning: " + target +
                              " holds 1 of 2 shells as imported, not turned to face outwards: "
                              "they are not closed or not consistently wound\n");
    EXPECT_NE(result.out.find("  written         " + target +
                              ": PLY, 13 triangles, 1 shell turned to face outwards, 1 shell as "
                              "imported (not closed or not consistently wound)\n"),
              std::string::npos)
        << result.out;
    const auto [vertices, triangles, volume] = readBack(target);
    EXPECT_EQ(vertices, 11);
    EXPECT_EQ(triangles, 13);
    EXPECT_NEAR(volume, 1000.0, 1e-3);
}

TEST_F(OutputRun, NeverReplacesTheInputUnlessForced) {
    const std::string cubeBytes = stltest::asciiStl(cube(), "cube");
    const std::string input = scratch.write("input.stl", cubeBytes);
    const std::string link = scratch.path("link.stl");
    ASSERT_EQ(::link(input.c_str(), link.c_str()), 0);
    const std::string other = scratch.write("other.stl", "not a mesh");

    struct Case {
        const char* name;
        std::string target;
        bool force;
        int status;
        std::string err;
    };
    const std::string refused = ": it is the input file (--force replaces it)\n";
    const Case cases[] = {
        {"same_name", input, false, 1, "stlio: cannot write " + input + refused},
        {"hard_link", link, false, 1, "stlio: cannot write " + link + refused},
        {"other_file", other, false, 0, ""},
        {"forced", input, true, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"-q", "-o", c.target, input};
        if (c.force)
            args.push_back("--force");
        const auto result = runTool(args, scratch);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.err, c.err);
        if (c.status != 0) {
            EXPECT_EQ(stltool::readWhole(input), cubeBytes);
            EXPECT_NE(result.out.find("  not written     " + c.target + refused),
                      std::string::npos);
        } else {
            EXPECT_NE(result.out.find("; replaces the file that was there\n"), std::string::npos);
            EXPECT_EQ(readBack(c.target)[1], 12);
        }
    }
}

TEST_F(OutputRun, FailedWriteIsStatusOneAndLeavesNoFile) {
    std::vector<Facet> facets = cube();
    facets[0].v1.x = std::nanf("");
    const std::string withNan = scratch.write("nan.stl", stltest::binaryStl(facets));
    const std::string good = scratch.write("good.stl", stltest::binaryStl(cube()));
    struct Case {
        const char* name;
        std::string input;
        std::string target;
        std::string why;
    };
    const Case cases[] = {
        {"nan", withNan, scratch.path("nan.off"),
         "facet 1 of the file has a corner with a NaN or infinite coordinate, which OFF cannot "
         "hold; binary STL and PLY can"},
        {"no_folder", good, scratch.path("missing/out.stl"),
         "cannot create a file beside it: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const json doc = runJson({"-o", c.target, c.input}, 1);
        const json& file = doc["files"][0];
        EXPECT_EQ(file["outcome"], "complete");
        EXPECT_EQ(file["exitStatus"], 1);
        EXPECT_EQ(file["output"]["written"], false);
        EXPECT_EQ(file["output"]["error"], c.why);
        EXPECT_FALSE(std::filesystem::exists(c.target));
        EXPECT_EQ(runTool({"-q", "-o", c.target, c.input}, scratch).err,
                  "stlio: cannot write " + c.target + ": " + c.why + "\n");
    }
}

// A NaN or infinite coordinate is written as read where the format's floats hold it, with a
// warning, and refused by the facet of the file that has it where the format's decimal numbers
// cannot hold it.
TEST_F(OutputRun, NonFiniteCoordinatesAreWrittenWhereTheFormatHoldsThem) {
    std::vector<Facet> facets = cube();
    facets[2].v3.z = std::numeric_limits<float>::infinity();
    std::string text = stltest::asciiStl(cube(), "cube");
    // The second facet's second corner, on line 12.
    const std::size_t corner = text.find("vertex", text.find("facet normal", 20));
    text.replace(text.find("vertex", corner + 1), 6, "vertex nan");
    const std::string ascii = scratch.write("nan-ascii.stl", text);
    const std::string binary = scratch.write("inf-binary.stl", stltest::binaryStl(facets));
    struct Case {
        const char* target;
        std::string input;
        bool asciiStl;
        std::string refusal; // empty where the file is written
    };
    const std::string cannot = " has a corner with a NaN or infinite coordinate, which ";
    const Case cases[] = {
        {"a.ply", ascii, false, ""},
        {"a.stl", ascii, false, ""},
        {"a.obj", ascii, false,
         "facet 2 of the file (line 12)" + cannot + "OBJ cannot hold; binary STL and PLY can"},
        {"a-ascii.stl", ascii, true,
         "facet 2 of the file (line 12)" + cannot +
             "ASCII STL cannot hold; binary STL and PLY can"},
        {"b.ply", binary, false, ""},
        {"b.off", binary, false,
         "facet 3 of the file" + cannot + "OFF cannot hold; binary STL and PLY can"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const std::string target = scratch.path(c.target);
        std::vector<std::string> args = {"-q", "-o", target, c.input};
        if (c.asciiStl)
            args.push_back("--ascii");
        const auto result = runTool(args, scratch);
        if (!c.refusal.empty()) {
            EXPECT_EQ(result.status, 1);
            EXPECT_EQ(result.err, "stlio: cannot write " + target + ": " + c.refusal + "\n");
            EXPECT_FALSE(std::filesystem::exists(target));
            continue;
        }
        EXPECT_EQ(result.status, 0);
        EXPECT_NE(result.err.find("warning: " + target +
                                  " holds 1 vertex with a NaN or infinite coordinate, as read\n"),
                  std::string::npos)
            << result.err;
        EXPECT_EQ(readBack(target)[1], 12);
    }
    // The importer reads the binary file back with its vertex as it was.
    const json again = runJson({scratch.path("a.stl")});
    EXPECT_EQ(again["files"][0]["mesh"]["nonFiniteVertices"], 1);
}

TEST_F(OutputRun, SeveralFilesGoIntoAFolderUnderTheirOwnNames) {
    const std::string a = scratch.write("a.stl", stltest::asciiStl(cube(), "a"));
    const std::string b = scratch.write("b.STL", stltest::binaryStl(cube()));
    const std::string folder = scratch.path("made/here");
    const json doc = runJson({"-o", folder, "--format", "obj", a, b});
    for (const char* name : {"a.obj", "b.obj"}) {
        SCOPED_TRACE(name);
        const auto [vertices, triangles, volume] = readBack(folder + "/" + name);
        EXPECT_EQ(vertices, 8);
        EXPECT_EQ(triangles, 12);
        EXPECT_NEAR(volume, 1000.0, 1e-3);
    }
    EXPECT_EQ(doc["files"][1]["output"]["path"], folder + "/b.obj");
}

TEST_F(OutputRun, OutputOptionsThatDoNotFitAreUsageErrorsBeforeAnyImport) {
    const std::string input = scratch.write("in.stl", stltest::asciiStl(cube(), "cube"));
    const std::string aFile = scratch.write("taken.stl", "x");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {"unknown_extension",
         {"-o", scratch.path("out.xyz"), input},
         "--output " + scratch.path("out.xyz") +
             ": unknown extension; name a .stl, .ply, .obj or .off file, or a folder ending in /"},
        {"ascii_ply",
         {"--ascii", "-o", scratch.path("o.ply"), input},
         "--ascii is for STL output only"},
        {"format_disagrees",
         {"--format", "ply", "-o", scratch.path("o.obj"), input},
         "--output " + scratch.path("o.obj") + " and --format ply disagree"},
        {"ascii_alone", {"--ascii", input}, "--ascii is for --output, which is not given"},
        {"force_alone", {"--force", input}, "--force is for --output, which is not given"},
        {"several_into_a_file",
         {"-o", aFile, input, input},
         "--output " + aFile + ": with several files --output names a folder, and this is a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = runTool(c.args, scratch);
        EXPECT_EQ(result.status, 64);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "stlio: " + c.message + "\nRun 'stlio --help' for the options.\n");
    }
}

// Two solids, the second closed by a keyword in mixed case, names in mixed case: the importer
// reads the first and refuses the rest.
std::string twoSolids() {
    std::string second = stltest::asciiStl(cube(), "Outlet");
    second.replace(second.rfind("endsolid"), 8, "endSOLID");
    return stltest::asciiStl({stltest::unitFacet()}, "inlet") + second;
}

TEST_F(OutputRun, SeveralSolidsAreRefusedWithTheirNamesAndWhereReadingStopped) {
    const std::string file = scratch.write("two.stl", twoSolids());
    const auto result = runTool({"-q", file}, scratch);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err,
              "stlio: " + file +
                  ": malformed ASCII STL data: the file holds 2 solids, \"inlet\" (lines 1-9) and "
                  "\"Outlet\" (lines 10-95); the importer reads one solid a file and stopped "
                  "reading at line 9, after the first, the model has no product; --split-solids "
                  "imports each solid on its own\n");
}

TEST_F(OutputRun, SplitSolidsReportsEachUnderItsName) {
    const std::string file = scratch.write("two.stl", twoSolids());
    const auto text = runTool({"-q", "--split-solids", file}, scratch);
    EXPECT_EQ(text.status, 0);
    EXPECT_EQ(text.err, "");
    const std::vector<std::string> lines = stltool::linesOf(text.out);
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[1], "  format          ASCII STL of 2 solids, each imported on its own");
    EXPECT_EQ(lines[2], "  solids          1 \"inlet\" (lines 1-9) complete; 2 \"Outlet\" (lines "
                        "10-95) complete");
    EXPECT_EQ(lines[3], "  triangles read  13");
    EXPECT_NE(text.out.find("\n" + file + ": solid 2 \"Outlet\"\n"), std::string::npos);
    // A collection's summary counts the triangles of every solid.
    const std::string copy = scratch.write("copy.stl", twoSolids());
    const auto both = runTool({"-q", "--split-solids", file, copy}, scratch);
    EXPECT_EQ(stltool::linesOf(both.out).back(),
              "2 files: 2 complete; 26 triangles after clean-up");

    const json doc = runJson({"--split-solids", file});
    const json& solids = doc["files"][0]["solids"];
    ASSERT_EQ(solids.size(), 2u);
    const struct {
        const char* name;
        int first, last, triangles;
        bool closed;
    } expect[] = {{"inlet", 1, 9, 1, false}, {"Outlet", 10, 95, 12, true}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(expect[i].name);
        EXPECT_EQ(solids[i]["index"], i + 1);
        EXPECT_EQ(solids[i]["name"], expect[i].name);
        EXPECT_EQ(solids[i]["firstLine"], expect[i].first);
        EXPECT_EQ(solids[i]["lastLine"], expect[i].last);
        EXPECT_EQ(solids[i]["outcome"], "complete");
        EXPECT_EQ(solids[i]["mesh"]["triangles"], expect[i].triangles);
        EXPECT_EQ(solids[i]["mesh"]["closed"], expect[i].closed);
    }
    EXPECT_EQ(doc["files"][0]["outcome"], "complete");
    EXPECT_EQ(doc["exitStatus"], 0);
}

TEST_F(OutputRun, SplitSolidsAreWrittenBackUnderTheirNames) {
    const std::string file = scratch.write("two.stl", twoSolids());
    const std::string ascii = scratch.path("back.stl");
    const std::string obj = scratch.path("back.obj");
    runJson({"--split-solids", "--ascii", "-o", ascii, file});
    runJson({"--split-solids", "-o", obj, file});

    // numpy-stl reads names in small letters; the importer, split again, keeps them as written.
    EXPECT_EQ(solidsReadBack(ascii), "inlet 1\noutlet 12\n");
    const json again = runJson({"--split-solids", ascii});
    ASSERT_EQ(again["files"][0]["solids"].size(), 2u);
    EXPECT_EQ(again["files"][0]["solids"][0]["name"], "inlet");
    EXPECT_EQ(again["files"][0]["solids"][1]["name"], "Outlet");
    // The cube, written facing outwards, reads back by the ASCII importer outwards.
    EXPECT_NEAR(again["files"][0]["solids"][1]["mesh"]["signedVolume"].get<double>(), 1000.0, 1e-3);

    const std::string objText = stltool::readWhole(obj);
    EXPECT_NE(objText.find("\ng inlet\n"), std::string::npos);
    EXPECT_NE(objText.find("\ng Outlet\n"), std::string::npos);
    // One mesh: the facet's corner at the origin is the cube's.
    const auto [vertices, triangles, volume] = readBack(obj);
    EXPECT_EQ(vertices, 10);
    EXPECT_EQ(triangles, 13);
    EXPECT_NEAR(volume, 1000.0, 1e-3);
}

// A split accounts for every facet of the file, as text, JSON and exit status tell: the facets
// outside any solid, an empty solid, a solid the importer refuses, a second solid in capitals.
TEST_F(OutputRun, SplitAccountsForEveryFacet) {
    const std::string facet = stltest::asciiStl({stltest::unitFacet()}, "x");
    const std::string oneFacet =
        facet.substr(facet.find('\n') + 1, facet.rfind("endsolid") - facet.find('\n') - 1);
    std::string noOuter = oneFacet;
    noOuter.erase(noOuter.find("    outer loop\n"), std::string("    outer loop\n").size());
    struct Case {
        const char* name;
        std::string bytes;
        int status;
        std::vector<std::string> outcomes; // of the solids, in the JSON's words
        std::string outcome;               // the file's
        long long outsideFacets;           // in the JSON's "outside"
        std::string err;                   // after "stlio: FILE", each line
    };
    const Case cases[] = {
        {"facet_between_solids",
         "solid a\n" + oneFacet + oneFacet + "endsolid a\n" + oneFacet + "solid b\n" + oneFacet +
             oneFacet + oneFacet + "endsolid b\n",
         2,
         {"complete", "complete"},
         "malformed",
         1,
         ": lines 17-23, between solids 1 and 2, hold 1 facet outside any solid, which no import "
         "reads\n"},
        // The file's outcome is the worst of its solids'.
        {"second_without_outer_loop",
         "solid a\n" + oneFacet + "endsolid a\nsolid b\n" + noOuter + "endsolid b\n",
         2,
         {"complete", "malformed"},
         "malformed",
         0,
         ": solid 2 \"b\": malformed ASCII STL data at line 12 (expected \"outer\"), the model "
         "has no product; line 12 is \"      vertex 0 0 0\"\n"},
        {"empty_solid",
         "solid a\n" + oneFacet + "endsolid a\nsolid e\nendsolid e\n" + facet,
         0,
         {"complete", "empty", "complete"},
         "complete",
         0,
         ""},
        {"capitals_and_no_final_line_feed",
         "solid a\n" + oneFacet + "endsolid a\nSOLID B\n" + oneFacet + "ENDSOLID B",
         0,
         {"complete", "complete"},
         "complete",
         0,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = scratch.write(std::string(c.name) + ".stl", c.bytes);
        const auto text = runTool({"-q", "--split-solids", file}, scratch);
        EXPECT_EQ(text.status, c.status);
        EXPECT_EQ(text.err, c.err.empty() ? "" : "stlio: " + file + c.err);

        const json doc = runJson({"--split-solids", file}, c.status);
        const json& report = doc["files"][0];
        EXPECT_EQ(report["outcome"], c.outcome);
        EXPECT_EQ(report["exitStatus"], c.status);
        ASSERT_EQ(report["solids"].size(), c.outcomes.size());
        long long triangles = 0;
        for (std::size_t i = 0; i < c.outcomes.size(); ++i) {
            const json& solid = report["solids"][i];
            EXPECT_EQ(solid["outcome"], c.outcomes[i]) << i;
            if (c.outcomes[i] == "complete") {
                EXPECT_EQ(solid["model"]["shape"], solid["name"]);
                triangles += solid["mesh"]["triangles"].get<long long>();
            }
        }
        long long outside = 0;
        for (const json& text : report["outside"])
            outside += text["facets"].get<long long>();
        EXPECT_EQ(outside, c.outsideFacets);

        // Written, the solids hold every facet they read; the facets outside are warned of.
        const std::string target = scratch.path(std::string(c.name) + ".ply");
        const auto written = runTool({"-q", "--split-solids", "-o", target, file}, scratch);
        EXPECT_EQ(written.status, c.status);
        EXPECT_EQ(readBack(target)[1], triangles);
        EXPECT_EQ(written.err.find("outside any solid is not written") != std::string::npos,
                  c.outsideFacets > 0)
            << written.err;
    }
}

// A closed part whose solids are its open patches (a region of a flow model): split and written
// to one file, the solids are welded into one closed mesh, the merge tolerance applying across
// them, and the whole turned to face outwards; the solids stay named groups in OBJ and solids in
// ASCII STL.
TEST_F(OutputRun, SplitIsWrittenAsOneWeldedMesh) {
    // The cube facing inwards, its first six facets one solid, the rest another whose corners
    // lie within the merge tolerance of the first's.
    std::vector<Facet> inwards = cube();
    for (Facet& f : inwards)
        std::swap(f.v1, f.v2);
    std::vector<Facet> second(inwards.begin() + 6, inwards.end());
    for (Facet& f : second)
        for (stltest::Vec3* v : {&f.v1, &f.v2, &f.v3})
            v->x += 4e-6f;
    const std::string file = scratch.write(
        "patches.stl", stltest::asciiStl({inwards.begin(), inwards.begin() + 6}, "lower wall") +
                           stltest::asciiStl(second, "upper"));
    struct Case {
        const char* file;
        bool ascii;
        std::vector<std::string> extra;
        double vertices; // as the peer reads the file back
        long long turned;
    };
    const Case cases[] = {
        {"welded.ply", false, {}, 8, 1},
        {"welded.off", false, {}, 8, 1},
        {"welded.obj", false, {}, 8, 1},
        {"welded.stl", false, {}, 8, 1},
        {"welded-a.stl", true, {}, 8, 1},
        // Without merging, nothing is welded: a soup of 36 corners, written as imported.
        {"apart.ply", false, {"--no-merge"}, 36, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string target = scratch.path(c.file);
        std::vector<std::string> args = {"--split-solids", "-o", target, file};
        if (c.ascii)
            args.push_back("--ascii");
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const json doc = runJson(args);
        const json& output = doc["files"][0]["output"];
        EXPECT_EQ(output["triangles"], 12);
        EXPECT_EQ(output["shellsTurned"], c.turned);
        if (std::string(c.file).ends_with(".stl") && c.ascii) {
            // numpy-stl reads one solid of a file: the importer, split, reads both.
            const json again = runJson({"--split-solids", target});
            ASSERT_EQ(again["files"][0]["solids"].size(), 2u);
            EXPECT_EQ(again["files"][0]["solids"][0]["name"], "lower wall");
            EXPECT_EQ(again["files"][0]["solids"][1]["name"], "upper");
            continue;
        }
        const auto [vertices, triangles, volume] = readBack(target);
        EXPECT_EQ(vertices, c.vertices);
        EXPECT_EQ(triangles, 12);
        if (c.turned > 0) {
            EXPECT_NEAR(volume, 1000.0, 1e-3);
        }
    }
    const std::string obj = stltool::readWhole(scratch.path("welded.obj"));
    EXPECT_LT(obj.find("\nv "), obj.find("\ng lower_wall\n"));
    EXPECT_LT(obj.find("\ng lower_wall\n"), obj.find("\ng upper\n"));
    // The binary file, read back by the importer, is one closed mesh.
    const json binary = runJson({scratch.path("welded.stl")});
    EXPECT_EQ(binary["files"][0]["mesh"]["vertices"], 8);
    EXPECT_EQ(binary["files"][0]["mesh"]["closed"], true);
}

} // namespace
