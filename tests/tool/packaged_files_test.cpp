// stlio on the STL files of the installed test-model packages, where present: whatever the file,
// the report holds together, and the run's output and the files it writes are the same bytes
// whatever -j.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "packaged_stl_files.h"
#include "tool_run.h"

namespace {

using nlohmann::json;

// Runs the tool once per installed file and checks each JSON report against itself, with no stored
// figures, so any set of files will do. The checks go from the outside in: the output must parse,
// then come the title, the shells against the mesh, and the mesh against the clean-up. A report
// without a mesh ends after the title check.
TEST(PackagedFiles, ReportsHoldTogether) {
    const std::vector<std::string> files = stltest::packagedStlFiles();
    if (files.empty())
        GTEST_SKIP() << "no test-model package is installed";
    stltest::TempDir scratch;
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        const auto run = stltool::runTool({"--json", path}, scratch);
        // The last argument turns exceptions off, so output that is not JSON comes back as a
        // discarded value the next line can print.
        const json doc = json::parse(run.out, nullptr, false);
        ASSERT_FALSE(doc.is_discarded()) << run.out;
        const json& file = doc["files"][0];
        if (file.contains("header")) {
            const std::string title = file["header"];
            // An escape such as \x01 spends four characters on one byte, hence 4 x 80 = 320.
            EXPECT_LE(title.size(), 4u * 80) << "a title is at most 80 bytes, escaped";
            EXPECT_TRUE(std::none_of(title.begin(), title.end(),
                                     [](char c) { return c >= 0 && c < 0x20; }));
        }
        if (!file.contains("mesh"))
            continue;
        const json& mesh = file["mesh"];
        long long inShells = 0;
        for (const json& shell : mesh["shells"]) {
            inShells += shell["triangles"].get<long long>();
            EXPECT_EQ(shell["volume"].is_null(),
                      !(shell["closed"] && shell["orientation"]["consistent"] &&
                        mesh["nonFiniteVertices"] == 0));
        }
        // Degenerate triangles count in the mesh's total but in no shell.
        EXPECT_EQ(inShells, mesh["triangles"].get<long long>() -
                                mesh["degenerateTriangles"].get<long long>());
        EXPECT_EQ(mesh["volume"].is_null(), !(mesh["closed"] && mesh["orientation"]["consistent"] &&
                                              mesh["nonFiniteVertices"] == 0));
        // The clean-up's counts account for the triangles read and those kept.
        const json& cleanup = file["cleanup"];
        // With 14 triangles read, one collapsed and one repeated, the mesh must have 12.
        EXPECT_EQ(file["trianglesRead"].get<long long>() -
                      cleanup["degenerateRemoved"].get<long long>() -
                      cleanup["duplicatesRemoved"].get<long long>(),
                  mesh["triangles"].get<long long>());
    }
}

// The files of a folder by name, with their bytes.
std::map<std::string, std::string> contentsOf(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files[entry.path().filename().string()] = stltool::readWhole(entry.path().string());
    return files;
}

// Every packaged file named twice, so that base names repeat: -j 1 and -j 8 print the same
// bytes on both streams, end with the same status, and write the same files under the same
// names (--unique-names numbers them in input order), whatever the form of the report and of
// the files.
TEST(PackagedFiles, OutputAndWrittenFilesAreTheSameWhateverTheJobs) {
    const std::vector<std::string> files = stltest::packagedStlFiles();
    if (files.empty())
        GTEST_SKIP() << "no test-model package is installed";
    const std::vector<std::vector<std::string>> forms = {
        {"--json"},
        {"-q", "--ascii"},
        {"--jsonl", "--split-solids", "--format", "obj"},
        {"--split-solids", "--format", "ply"},
    };
    for (const std::vector<std::string>& form : forms) {
        SCOPED_TRACE(form.front() + " " + form.back());
        stltest::TempDir root;
        const std::string out = root.path("out");
        std::vector<std::string> args = {"-j", "1", "--unique-names", "-o", out + "/"};
        args.insert(args.end(), form.begin(), form.end());
        for (int twice = 0; twice < 2; ++twice)
            args.insert(args.end(), files.begin(), files.end());
        const auto one = stltool::runTool(args, root);
        std::filesystem::rename(out, root.path("one"));
        args[1] = "8";
        const auto eight = stltool::runTool(args, root);
        EXPECT_EQ(eight.status, one.status);
        EXPECT_EQ(eight.out, one.out);
        EXPECT_EQ(eight.err, one.err);
        const auto written = contentsOf(root.path("one"));
        EXPECT_GT(written.size(), files.size()) << "both copies of the complete files are written";
        EXPECT_TRUE(written == contentsOf(out)) << "the files written differ";
    }
}

} // namespace
