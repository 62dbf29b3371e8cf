// stlio --json on the STL files of the installed test-model packages, where present: whatever
// the file, the report holds together.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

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

} // namespace
