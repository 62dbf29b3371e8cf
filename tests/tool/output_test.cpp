// stlio --output and --split-solids as a user runs them: every written file read back by a real
// reader (numpy-stl, meshio; tests/tool/read_back.py) and by the importer, the shells turned to
// face outwards, the input file kept, and a file of several solids refused, then split.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <utility>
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

// The box [lo, hi]^3, its facets counterclockwise seen from outside (`outwards`) or turned, the
// normals as written matching.
std::vector<Facet> box(float lo, float hi, bool outwards) {
    std::vector<Facet> facets = stltest::cubeFacets();
    for (Facet& f : facets) {
        for (stltest::Vec3* v : {&f.v1, &f.v2, &f.v3})
            *v = {lo + (hi - lo) * v->x, lo + (hi - lo) * v->y, lo + (hi - lo) * v->z};
        if (!outwards) {
            std::swap(f.v2, f.v3);
            f.normal = {-f.normal.x, -f.normal.y, -f.normal.z};
        }
    }
    return facets;
}

std::vector<Facet> joined(std::initializer_list<std::vector<Facet>> shells) {
    std::vector<Facet> all;
    for (const std::vector<Facet>& shell : shells)
        all.insert(all.end(), shell.begin(), shell.end());
    return all;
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

// An open shell is written the way the file has it, whichever way the importer stored it: the
// binary reader stores a facet clockwise about its normal, so such a shell is turned back.
TEST_F(OutputRun, OpenShellIsWrittenTheWayTheFileHasIt) {
    // The cube without one facet of its face z = 0, which adds nothing to the signed volume:
    // written as the file has it, the open shell reads back with the cube's volume, +1000.
    std::vector<Facet> open = cube();
    const auto onFloor = [](const Facet& f) { return f.v1.z == 0 && f.v2.z == 0 && f.v3.z == 0; };
    open.erase(std::find_if(open.begin(), open.end(), onFloor));
    // Normals against the corners: the reader stores such facets as read, and the closed box
    // beside the open shell, which needs no turn, says so.
    std::vector<Facet> against = joined({open, box(20, 30, true)});
    for (Facet& f : against)
        f.normal = {-f.normal.x, -f.normal.y, -f.normal.z};
    const struct {
        const char* name;
        std::string bytes;
        double volume;
    } inputs[] = {
        {"binary", stltest::binaryStl(open), 1000},
        {"binary_zero_normals", stltest::binaryStl(withZeroNormals(open)), 1000},
        {"ascii", stltest::asciiStl(open, "open"), 1000},
        {"binary_normals_against_corners", stltest::binaryStl(against), 2000},
    };
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.name);
        const std::string source = scratch.write(std::string(input.name) + ".stl", input.bytes);
        for (const char* file : {"out.stl", "out.ply"}) {
            const std::string target = scratch.path(file);
            const json doc = runJson({"-q", "-o", target, source});
            EXPECT_EQ(doc["files"][0]["output"]["shellsAsImported"], 1);
            const auto [vertices, triangles, volume] = readBack(target);
            EXPECT_EQ(triangles, 11 + (input.volume > 1000 ? 12 : 0));
            EXPECT_NEAR(volume, input.volume, 1e-3) << file;
        }
    }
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

// The run's outputs are planned before any import: two inputs of one name are a usage error
// (or numbered apart), and no output is another input of the run, whatever its name, or the
// file behind standard input.
TEST_F(OutputRun, NoOutputReplacesAnotherOrAnInput) {
    const std::string ascii = stltest::asciiStl(cube(), "cube");
    const std::string binary = stltest::binaryStl(cube());
    const std::vector<std::pair<std::string, std::string>> tree = {
        {"a/part.stl", ascii}, {"b/part.stl", binary},
        {"p/part.stl", ascii}, {"p/sub/part.stl", binary},
        {"p3/x/a.stl", ascii}, {"p3/a.stl", binary},
        {"x.stl", ascii}};
    struct Case {
        const char* name;
        std::vector<std::string> args; // names in the tree as @NAME
        const char* input;             // standard input, a file of the tree; none: /dev/null
        int status;
        std::string err; // all of standard error, names as @NAME
        std::vector<std::string> written;
    };
    const std::string clash = "stlio: --output @out/: inputs of one name would be written to one "
                              "file, which would keep only the last; --unique-names numbers them "
                              "apart (NAME.stl, NAME-2.stl, ...)\n";
    const std::string help = "Run 'stlio --help' for the options.\n";
    const std::string another = "it is another input of the run, @p3/a.stl, which no output "
                                "replaces, not even with --force";
    const Case cases[] = {
        {"same_base_name",
         {"-o", "@out/", "@a/part.stl", "@b/part.stl"},
         nullptr,
         64,
         clash + "  @out/part.stl: @a/part.stl, @b/part.stl\n" + help,
         {}},
        {"numbered_apart",
         {"-j", "8", "--unique-names", "-o", "@out/", "@a/part.stl", "@b/part.stl", "@a/part.stl"},
         nullptr,
         0,
         "",
         {"out/part.stl", "out/part-2.stl", "out/part-3.stl"}},
        {"folder_into_itself",
         {"-o", "@p/", "@p"},
         nullptr,
         64,
         "stlio: --output @p/: inputs of one name would be written to one file, which would keep "
         "only the last; --unique-names numbers them apart (NAME.stl, NAME-2.stl, ...)\n  "
         "@p/part.stl: @p/part.stl, @p/sub/part.stl\n" +
             help,
         {}},
        {"onto_a_later_input",
         {"--unique-names", "-o", "@p3/", "@p3/x/a.stl", "@p3/a.stl"},
         nullptr,
         1,
         "stlio: cannot write @p3/a.stl: " + another + "\n",
         {"p3/a-2.stl"}},
        {"onto_a_later_input_forced",
         {"--force", "--unique-names", "-o", "@p3/", "@p3/x/a.stl", "@p3/a.stl"},
         nullptr,
         1,
         "stlio: cannot write @p3/a.stl: " + another + "\n",
         {"p3/a-2.stl"}},
        {"standard_input_file",
         {"-o", "@x.stl", "-"},
         "x.stl",
         1,
         "stlio: cannot write @x.stl: it is the input file (--force replaces it)\n",
         {}},
        {"standard_input_file_forced", {"--force", "-o", "@x.stl", "-"}, "x.stl", 0, "", {"x.stl"}},
        {"no_input",
         {"-o", "@x.stl"},
         nullptr,
         64,
         "stlio: --output @x.stl without a FILE to import: name the input too\n" + help,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stltest::TempDir root;
        const auto named = [&](std::string text) {
            for (std::size_t at; (at = text.find('@')) != std::string::npos;)
                text.replace(at, 1, root.path(""));
            return text;
        };
        for (const auto& [name, bytes] : tree) {
            std::filesystem::create_directories(
                std::filesystem::path(root.path(name)).parent_path());
            root.write(name, bytes);
        }
        std::vector<std::string> args = {"-q"};
        for (const std::string& arg : c.args)
            args.push_back(named(arg));
        const auto result =
            runTool(args, scratch, c.input ? root.path(c.input) : std::string("/dev/null"));
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.err, named(c.err));
        if (c.status == 64) {
            EXPECT_EQ(result.out, "");
            EXPECT_FALSE(std::filesystem::exists(root.path("out")));
        }
        // Every input keeps its bytes, but for the one forced; what is written reads back whole.
        for (const auto& [name, bytes] : tree) {
            if (std::find(c.written.begin(), c.written.end(), name) == c.written.end()) {
                EXPECT_EQ(stltool::readWhole(root.path(name)), bytes) << name;
            }
        }
        for (const std::string& name : c.written)
            EXPECT_EQ(readBack(root.path(name))[1], 12) << name;
    }
}

// An --output folder inside an input folder is not walked: what one run writes is no input of
// the next, which gives the same files again.
TEST_F(OutputRun, OutputFolderInsideTheInputFolderIsNotWalked) {
    stltest::TempDir root;
    std::filesystem::create_directories(root.path("p/sub"));
    root.write("p/part.stl", stltest::asciiStl(cube(), "cube"));
    root.write("p/sub/part.stl", stltest::binaryStl(cube()));
    const std::string out = root.path("p/out");
    const std::vector<std::string> args = {"-q", "--jsonl", "--unique-names",
                                           "-o", out + "/", root.path("p")};
    const auto first = runTool(args, scratch);
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.err, "");
    const std::string written = stltool::readWhole(out + "/part-2.stl");
    const auto again = runTool(args, scratch);
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.err, "stlio: " + out +
                             ": warning: not searched for .stl files: it is the "
                             "--output folder\n");
    EXPECT_EQ(stltool::linesOf(again.out).size(), 2u);
    EXPECT_EQ(stltool::readWhole(out + "/part-2.stl"), written);
}

// --output - writes the mesh to standard output, the bytes --output FILE writes, and the report
// to standard error: text with each failure once, on its outcome line; JSON alone, so that it
// parses.
TEST_F(OutputRun, StandardOutputTakesTheMeshAndStandardErrorTheReport) {
    const std::string good = scratch.write("good.stl", stltest::binaryStl(cube()));
    std::vector<Facet> facets = cube();
    facets[3].v2.z = std::nanf("");
    const std::string withNan = scratch.write("nan.stl", stltest::binaryStl(facets));
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* input;  // standard input: a file of the scratch folder; none: /dev/null
        const char* sameAs; // the file that --output writes with these arguments
        int status;
        const char* reportHolds; // in the text report on standard error; JSON when empty
    };
    const Case cases[] = {
        {"binary",
         {"-o", "-", good},
         nullptr,
         "same.stl",
         0,
         "  written         <stdout>: binary STL, 12 triangles, 1 shell turned to face "
         "outwards\n"},
        {"ascii_filter", {"--ascii", "-o", "-", "-"}, "good.stl", "same.stl", 0, "<stdin>\n"},
        {"off_json", {"--json", "--format", "off", "-o", "-", good}, nullptr, "same.off", 0, ""},
        // OFF's decimal numbers cannot hold a NaN: refused, nothing written.
        {"nan_json", {"--json", "--format", "off", "-o", "-", withNan}, nullptr, nullptr, 1, ""},
        {"nan_text",
         {"--format", "off", "-o", "-", withNan},
         nullptr,
         nullptr,
         1,
         "  not written     <stdout>: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"-q"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto run =
            runTool(args, scratch, c.input ? scratch.path(c.input) : std::string("/dev/null"));
        EXPECT_EQ(run.status, c.status);
        if (c.sameAs) {
            std::vector<std::string> toFile = args;
            *(std::find(toFile.begin(), toFile.end(), "-o") + 1) = scratch.path(c.sameAs);
            runTool(toFile, scratch, c.input ? scratch.path(c.input) : std::string("/dev/null"));
            EXPECT_EQ(run.out, stltool::readWhole(scratch.path(c.sameAs)));
        } else {
            EXPECT_EQ(run.out, "");
        }
        if (*c.reportHolds) {
            EXPECT_NE(run.err.find(c.reportHolds), std::string::npos) << run.err;
            // No failure line beside the outcome line that carries the failure.
            EXPECT_EQ(run.err.find("stlio: "), std::string::npos) << run.err;
        } else {
            const json doc = json::parse(run.err, nullptr, false);
            ASSERT_FALSE(doc.is_discarded()) << run.err;
            EXPECT_EQ(doc["files"][0]["output"]["path"], "<stdout>");
            EXPECT_EQ(doc["files"][0]["output"]["written"], c.status == 0);
            EXPECT_EQ(doc["exitStatus"], c.status);
        }
    }

    // One mesh, never binary bytes onto a terminal, and never over the input behind it.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-o", "-", good, good}, {"-o", "-", scratch.path("")}}) {
        const auto run = runTool(args, scratch);
        EXPECT_EQ(run.status, 64);
        EXPECT_EQ(run.err, "stlio: --output - writes one mesh to standard output: name one FILE, "
                           "not a folder or several\nRun 'stlio --help' for the options.\n");
    }
    const auto terminal = stltool::runToolOnTerminal({"-o", "-", good});
    EXPECT_EQ(terminal.status, 64);
    EXPECT_NE(terminal.out.find("stlio: --output -: binary data is not written to a terminal"),
              std::string::npos)
        << terminal.out;
    const std::string bytes = stltool::readWhole(good);
    const std::string command = std::string(STLIO_TOOL) + " -q -o - '" + good + "' 1<>'" + good +
                                "' 2>" + scratch.path("err");
    const int status = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(stltool::readWhole(good), bytes);
    EXPECT_NE(stltool::readWhole(scratch.path("err"))
                  .find("  not written     <stdout>: it is the input file (--force replaces it)\n"),
              std::string::npos);
}

// A replaced file keeps its permissions; one marked read-only is replaced only with --force; a
// link is written through (the file it names replaced, the link kept), and the report says so.
TEST_F(OutputRun, ReplacingKeepsTheModeRefusesReadOnlyAndWritesThroughLinks) {
    const std::string old = "the file that was there";
    struct Case {
        const char* name;
        mode_t mode;        // of out.stl, or of what the link names
        const char* linkTo; // out.stl is a link to this file of the folder; none: a file
        bool force;
        int status;
        std::string fact; // after "out.stl: ", names as @NAME
    };
    const std::string written = "binary STL, 12 triangles; replaces ";
    const Case cases[] = {
        {"private_file", 0600, nullptr, false, 0, written + old},
        {"read_only", 0444, nullptr, false, 1, "it is read-only (--force replaces it)"},
        {"read_only_forced", 0444, nullptr, true, 0, written + old},
        {"link_to_another", 0640, "other.stl", false, 0,
         written + "@other.stl, which the link names (the link stays)"},
        {"link_to_the_input", 0644, "in.stl", false, 1,
         "it is the input file (--force replaces it)"},
        {"link_to_the_input_forced", 0644, "in.stl", true, 0,
         written + "@in.stl, which the link names (the link stays)"},
        {"dangling_link", 0, "missing.stl", false, 1,
         "it is a link to a file that cannot be reached (No such file or directory)"},
    };
    const std::string before = stltest::asciiStl(cube(), "cube");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stltest::TempDir root;
        const std::string folder = std::filesystem::canonical(root.path("")).string() + "/";
        const std::string input = root.write("in.stl", before);
        const std::string target = root.path("out.stl");
        const std::string file = c.linkTo ? folder + c.linkTo : target;
        if (c.linkTo) {
            ASSERT_EQ(::symlink(c.linkTo, target.c_str()), 0);
        }
        if (c.mode != 0) {
            if (std::filesystem::path(file).filename() != "in.stl")
                root.write(std::filesystem::path(file).filename(), before);
            ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        }
        std::vector<std::string> args = {"-q", "-o", target, input};
        if (c.force)
            args.push_back("--force");
        const auto result = runTool(args, scratch);
        EXPECT_EQ(result.status, c.status) << result.err;
        std::string fact = c.fact;
        for (std::size_t at; (at = fact.find('@')) != std::string::npos;)
            fact.replace(at, 1, folder);
        const std::string line =
            std::string(c.status == 0 ? "  written         " : "  not written     ") + target +
            ": " + fact + "\n";
        EXPECT_NE(result.out.find(line), std::string::npos) << result.out;
        if (c.linkTo) {
            EXPECT_TRUE(std::filesystem::is_symlink(target));
            EXPECT_EQ(std::filesystem::read_symlink(target), c.linkTo);
        }
        if (c.mode == 0) {
            EXPECT_FALSE(std::filesystem::exists(file));
            continue;
        }
        struct stat info {};
        ASSERT_EQ(::stat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.mode);
        if (c.status == 0) {
            EXPECT_EQ(readBack(file)[1], 12);
        } else {
            EXPECT_EQ(stltool::readWhole(file), before);
        }
    }
}

// A sheet of 2 * side * side triangles in the plane z = 0: a mesh big enough that writing it as
// ASCII takes a while.
std::string bigSheet(int side) {
    std::vector<Facet> facets;
    facets.reserve(2 * static_cast<std::size_t>(side) * static_cast<std::size_t>(side));
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            const float x = static_cast<float>(i), y = static_cast<float>(j);
            facets.push_back({{0, 0, 1}, {x, y, 0}, {x + 1, y, 0}, {x, y + 1, 0}});
            facets.push_back({{0, 0, 1}, {x + 1, y, 0}, {x + 1, y + 1, 0}, {x, y + 1, 0}});
        }
    return stltest::binaryStl(facets);
}

// The temporary file of a write of out.stl in `folder`, once there is one.
std::string partFileIn(const std::string& folder) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".out.stl.") && name.ends_with(".part"))
            return entry.path().string();
    }
    return {};
}

// SIGINT or SIGTERM in the middle of a write: the temporary file goes, the file it was to
// replace stays as it was, and the run ends as one killed by the signal. The run is stopped
// (SIGSTOP) once the temporary file is there, so the signal finds it mid-write.
TEST_F(OutputRun, InterruptedWriteLeavesNothing) {
    const std::string input = scratch.write("big.stl", bigSheet(600));
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal == SIGINT ? "SIGINT" : "SIGTERM");
        stltest::TempDir root;
        const std::string target = root.write("out.stl", "what was there");
        std::vector<std::string> args = {STLIO_TOOL, "-q", "--ascii", "-o", target, input};
        std::vector<char*> argv = stltool::argvOf(args);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        stltool::addOutputFiles(actions, root.path(".stdout"), root.path(".stderr"));
        // The signals as a shell's foreground job has them, whatever this process has.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t set;
        sigemptyset(&set);
        posix_spawnattr_setsigmask(&attributes, &set);
        sigaddset(&set, SIGINT);
        sigaddset(&set, SIGTERM);
        posix_spawnattr_setsigdefault(&attributes, &set);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, STLIO_TOOL, &actions, &attributes, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);

        std::string part;
        int status = 0;
        for (int tries = 0; tries < 200000 && part.empty(); ++tries) {
            part = partFileIn(root.path(""));
            if (part.empty() && ::waitpid(pid, &status, WNOHANG) == pid)
                FAIL() << "stlio ended before it wrote: "
                       << stltool::readWhole(root.path(".stderr"));
            if (part.empty())
                ::usleep(100);
        }
        ASSERT_FALSE(part.empty()) << "no temporary file appeared";
        ASSERT_EQ(::kill(pid, SIGSTOP), 0);
        ASSERT_EQ(::waitpid(pid, &status, WUNTRACED), pid);
        ASSERT_TRUE(WIFSTOPPED(status));
        // Stopped mid-write: the file is there, not yet renamed.
        ASSERT_TRUE(std::filesystem::exists(part)) << "the write ended before the stop";
        ASSERT_EQ(::kill(pid, signal), 0);
        ASSERT_EQ(::kill(pid, SIGCONT), 0);
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_FALSE(std::filesystem::exists(part));
        EXPECT_EQ(partFileIn(root.path("")), "");
        EXPECT_EQ(stltool::readWhole(target), "what was there");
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

// The summary of a run that writes counts the meshes written and those that could not be.
TEST_F(OutputRun, SummaryCountsTheMeshesNotWritten) {
    const std::string a = scratch.write("a.stl", stltest::asciiStl(cube(), "a"));
    const std::string b = scratch.write("b.stl", stltest::binaryStl(cube()));
    const std::string c = scratch.write("c.stl", "solid c\nfacet normal 0 0 1\nouter loop\n" +
                                                     std::string(90, ' ') + "\n");
    const std::string folder = scratch.path("out");
    std::filesystem::create_directory(folder);
    const std::string locked = scratch.write("out/b.stl", "read-only");
    ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
    const auto run = runTool({"-q", "-o", folder + "/", a, b, c}, scratch);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(stltool::linesOf(run.out).back(),
              "3 files: 2 complete, 1 malformed; 24 triangles after clean-up; 1 mesh written, 1 "
              "not written");
    const auto one = runTool({"-q", "-o", folder + "/", a, a + ".gone"}, scratch);
    EXPECT_EQ(stltool::linesOf(one.out).back(),
              "2 files: 1 complete, 1 not opened; 12 triangles after clean-up; 1 mesh written");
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
        {"force_alone",
         {"--force", input},
         "--force is for --output or --png, neither of which is given"},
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

// A closed shell faces the way its place among the others asks: a part outwards, a void inside
// it inwards, a part inside that void outwards again. The report's volume is the solid's, and
// every written file bounds that solid, whichever way the file wound its shells.
TEST_F(OutputRun, ShellsFaceTheWayTheyNest) {
    const struct {
        const char* name;
        std::vector<Facet> facets;
        double volume;
        long long shellsTurned, voidsTurned;
    } inputs[] = {
        {"hollow", joined({box(0, 10, true), box(3, 7, false)}), 936, 0, 0},
        {"hollowVoidWoundOut", joined({box(0, 10, true), box(3, 7, true)}), 936, 1, 1},
        {"hollowInsideOut", joined({box(0, 10, false), box(3, 7, true)}), 936, 2, 1},
        {"partInAVoid", joined({box(0, 10, true), box(2, 8, true), box(4, 6, true)}),
         1000 - 216 + 8, 1, 1},
        {"twoPartsOneInsideOut", joined({box(0, 1, true), box(5, 6, false)}), 2, 1, 0},
    };
    for (const auto& input : inputs) {
        const std::string source =
            scratch.write(std::string(input.name) + ".stl", stltest::asciiStl(input.facets));
        for (const char* file : {"out.stl", "out.ply", "out.obj"}) {
            SCOPED_TRACE(std::string(input.name) + " -> " + file);
            const std::string target = scratch.path(file);
            const json doc = runJson({"--force", "-o", target, source});
            const json& report = doc["files"][0];
            EXPECT_NEAR(report["mesh"]["volume"].get<double>(), input.volume, 1e-3);
            EXPECT_EQ(report["output"]["shellsTurned"], input.shellsTurned);
            EXPECT_EQ(report["output"].value("voidsTurned", 0), input.voidsTurned);
            EXPECT_NEAR(readBack(target)[2], input.volume, 1e-3);
        }
        // The importer reads the written binary file back as the same solid.
        const json again = runJson({scratch.path("out.stl")});
        EXPECT_NEAR(again["files"][0]["mesh"]["volume"].get<double>(), input.volume, 1e-3);
    }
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
