// stlio on a collection: folders walked, files imported several at a time with -j, one JSON
// line per file with --jsonl, and the summary that ends the text report.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "stl_bytes.h"
#include "tool_run.h"

namespace {

using nlohmann::json;
using stltool::linesOf;
using stltool::runTool;
using ::testing::HasSubstr;

// A facet of one corner: the ASCII reader stops at it, a model without product.
const char* const malformedAscii =
    "solid broken\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nendloop\nendfacet\nendsolid\n"
    "broken padding to reach the 84 bytes the importer needs at least\n";

// Writes `bytes` at `name` under `root`, making the folders on the way.
std::string put(const stltest::TempDir& root, const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(root.path(name)).parent_path());
    return root.write(name, bytes);
}

// The paths of a run's JSON lines, in order; every line must be a JSON document of its own.
std::vector<std::string> pathsOfLines(const std::string& out) {
    std::vector<std::string> paths;
    for (const std::string& line : linesOf(out))
        paths.push_back(json::parse(line).at("path").get<std::string>());
    return paths;
}

// A folder of small files, complete and failing, some in subfolders, and files the walk skips.
class CollectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string cube = stltest::binaryStl(stltest::cubeFacets());
        put(files, "b.stl", stltest::asciiStl(stltest::cubeFacets()));
        put(files, "A.STL", cube);
        put(files, "c.Stl", malformedAscii);
        put(files, "sub/d.stl", "");
        put(files, "sub/deeper/e.stl", stltest::binaryStl({}));
        ::symlink(files.path("sub").c_str(), files.path("loop.stl").c_str()); // not followed
        put(files, "notes.txt", cube);
        put(files, "part.stl.bak", cube);
        put(files, "sub/readme", cube);
        std::filesystem::create_directory(files.path("empty.stl")); // a folder: walked, empty
        folder = files.path("");
    }

    // The files the walk finds, in its order: byte order, so capitals first.
    std::vector<std::string> walked() const {
        return {files.path("A.STL"), files.path("b.stl"), files.path("c.Stl"),
                files.path("sub/d.stl"), files.path("sub/deeper/e.stl")};
    }

    stltest::TempDir files;
    stltest::TempDir scratch;
    std::string folder;
};

TEST_F(CollectionTest, FolderIsWalkedForStlFilesInOrder) {
    const auto run = runTool({"--jsonl", folder}, scratch);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_EQ(pathsOfLines(run.out), walked());

    // Files named beside the folder keep their place on the command line.
    const std::string single = files.path("sub/d.stl");
    const auto mixed = runTool({"--jsonl", single, files.path("sub")}, scratch);
    EXPECT_EQ(pathsOfLines(mixed.out),
              (std::vector<std::string>{single, single, files.path("sub/deeper/e.stl")}));
}

TEST_F(CollectionTest, FolderWithoutStlFilesIsNotOpened) {
    const auto run = runTool({"--jsonl", files.path("empty.stl")}, scratch);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "stlio: " + files.path("empty.stl") + ": is a folder that holds no .stl file\n");
    EXPECT_EQ(json::parse(run.out)["outcome"], "not opened");
}

// What the walk cannot take in is reported, each its own outcome in its place, counted in the
// summary and the exit status: a folder that cannot be read (named on the command line too,
// which then is not "a folder that holds no .stl file"), a file that cannot be read, a link to
// nothing, a link that loops. Run as a user whom the permissions stop.
TEST(CollectionWalk, WhatTheWalkCannotTakeInIsReported) {
    if (stltool::runsAsNobody() && !stltool::toolRunsForAll())
        GTEST_SKIP() << "nobody may not run " << STLIO_TOOL
                     << ": a folder above it is closed to others, as root's home is";
    stltest::TempDir files;
    stltest::TempDir scratch;
    for (const stltest::TempDir* dir : {&files, &scratch})
        ASSERT_EQ(::chmod(dir->path("").c_str(), 0777), 0);
    const std::string cube = stltest::asciiStl(stltest::cubeFacets());
    put(files, "ok.stl", cube);
    put(files, "locked/inner.stl", cube);
    put(files, "sub/secret.stl", cube);
    ASSERT_EQ(::chmod(files.path("sub/secret.stl").c_str(), 0), 0);
    ASSERT_EQ(::chmod(files.path("locked").c_str(), 0), 0);
    // Opened again for the folder's removal, however the test ends.
    const std::unique_ptr<const std::string, void (*)(const std::string*)> reopen(
        new std::string(files.path("locked")), [](const std::string* folder) {
            ::chmod(folder->c_str(), 0700);
            delete folder;
        });
    ASSERT_EQ(::symlink("missing.stl", files.path("gone.stl").c_str()), 0);
    ASSERT_EQ(::symlink("loop.stl", files.path("loop.stl").c_str()), 0);
    struct Expected {
        std::string path;
        const char* outcome;
        const char* reason;
    };
    const Expected expected[] = {
        {files.path("gone.stl"), "not opened", "is a link whose target does not exist"},
        {files.path("locked"), "not opened", "is a folder that cannot be read (Permission denied)"},
        {files.path("loop.stl"), "not opened",
         "is a link whose target cannot be reached (Too many levels of symbolic links)"},
        {files.path("ok.stl"), "complete", nullptr},
        {files.path("sub/secret.stl"), "not opened", "cannot be read (Permission denied)"},
    };
    const auto lines = stltool::runToolUnprivileged({"--jsonl", files.path("")}, scratch);
    EXPECT_EQ(lines.status, 1);
    const std::vector<std::string> each = linesOf(lines.out);
    ASSERT_EQ(each.size(), std::size(expected)) << lines.out;
    for (std::size_t i = 0; i < each.size(); ++i) {
        const json file = json::parse(each[i]);
        EXPECT_EQ(file["path"], expected[i].path);
        EXPECT_EQ(file["outcome"], expected[i].outcome) << expected[i].path;
        if (expected[i].reason) {
            EXPECT_EQ(file["error"]["reason"], expected[i].reason);
        }
    }
    const auto text = stltool::runToolUnprivileged({"-q", files.path("")}, scratch);
    EXPECT_EQ(linesOf(text.out).back(),
              "5 files: 1 complete, 4 not opened; 12 triangles after clean-up");

    const auto top = stltool::runToolUnprivileged({"-q", files.path("locked")}, scratch);
    EXPECT_EQ(top.status, 1);
    EXPECT_EQ(top.err, "stlio: " + files.path("locked") +
                           ": is a folder that cannot be read (Permission "
                           "denied)\n");
    ::chmod(files.path("locked").c_str(), 0700);
}

// Whatever the number of jobs, the same bytes in the same order, on both streams.
struct JobsCase {
    const char* name;
    std::vector<std::string> flags;
};

class JobsTest : public CollectionTest, public ::testing::WithParamInterface<JobsCase> {};

TEST_P(JobsTest, OutputIsTheSameWhateverTheJobs) {
    std::vector<std::string> args = GetParam().flags;
    // Each file three times over, so that jobs overtake each other.
    for (int copy = 0; copy < 3; ++copy)
        args.push_back(folder);
    args.insert(args.begin(), {"-j", "1"});
    const auto one = runTool(args, scratch);
    EXPECT_EQ(one.status, 2);
    for (const char* jobs : {"2", "8"}) {
        args[1] = jobs;
        const auto many = runTool(args, scratch);
        EXPECT_EQ(many.status, one.status) << jobs;
        EXPECT_EQ(many.out, one.out) << jobs;
        EXPECT_EQ(many.err, one.err) << jobs;
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, JobsTest,
                         ::testing::Values(JobsCase{"text", {}}, JobsCase{"quiet", {"-q"}},
                                           JobsCase{"json", {"--json"}},
                                           JobsCase{"jsonl", {"--jsonl", "--tree"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A line per file, each the object that --json puts in "files", in the files' order.
TEST_F(CollectionTest, JsonLinesAreTheDocumentsFiles) {
    const auto lines = runTool({"-j", "4", "--jsonl", folder}, scratch);
    const auto document = runTool({"--json", folder}, scratch);
    EXPECT_EQ(lines.status, document.status);
    const json files = json::parse(document.out)["files"];
    const std::vector<std::string> each = linesOf(lines.out);
    ASSERT_EQ(each.size(), files.size());
    for (std::size_t i = 0; i < each.size(); ++i)
        EXPECT_EQ(json::parse(each[i]), files[i]) << i;
    EXPECT_EQ(lines.err, document.err);
}

TEST_F(CollectionTest, TextReportEndsWithTheSummary) {
    const auto run = runTool({"-j", "3", folder}, scratch);
    const std::vector<std::string> lines = linesOf(run.out);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "");
    EXPECT_EQ(lines.back(),
              "5 files: 2 complete, 2 malformed, 1 not opened; 24 triangles after clean-up");

    // One file: no summary. One of each count: singular words.
    const auto single = runTool({files.path("A.STL")}, scratch);
    EXPECT_THAT(single.out, ::testing::Not(HasSubstr("after clean-up\n\n")));
    EXPECT_THAT(single.out, ::testing::Not(HasSubstr(" files: ")));
    const std::string one =
        put(files, "one/tri.stl", stltest::asciiStl({stltest::cubeFacets().front()}));
    const auto pair = runTool({one, files.path("sub/d.stl")}, scratch);
    EXPECT_EQ(linesOf(pair.out).back(),
              "2 files: 1 complete, 1 not opened; 1 triangle after clean-up");
    // No complete file: no triangle.
    const auto missing = runTool({files.path("none1.stl"), files.path("none2.stl")}, scratch);
    EXPECT_EQ(linesOf(missing.out).back(), "2 files: 2 not opened; 0 triangles after clean-up");
}

// Imports running at once keep their log lines apart: each file's lines name it and no other.
TEST_F(CollectionTest, ConcurrentImportsKeepTheirOwnLogLines) {
    std::vector<std::string> args = {"-j", "8", "--jsonl"};
    const std::string cube = stltest::binaryStl(stltest::cubeFacets());
    for (int i = 0; i < 48; ++i)
        args.push_back(put(files, "many/part" + std::to_string(100 + i) + (i % 2 ? ".stl" : ".STL"),
                           i % 3 ? cube : stltest::asciiStl(stltest::cubeFacets())));
    const auto run = runTool(args, scratch);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = linesOf(run.out);
    ASSERT_EQ(lines.size(), 48u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const json file = json::parse(lines[i]);
        EXPECT_EQ(file["path"], args[3 + i]);
        const auto log = file["log"].get<std::vector<std::string>>();
        ASSERT_EQ(log.size(), 4u) << i;
        // The last line names the file, and it alone names a file of the collection.
        EXPECT_THAT(log.back(), ::testing::EndsWith("STL file " + args[3 + i])) << i;
        for (std::size_t l = 0; l + 1 < log.size(); ++l)
            EXPECT_THAT(log[l], ::testing::Not(HasSubstr("many/part"))) << i;
    }
}

TEST(CollectionUsage, JobsAreAWholeNumberFromOne) {
    stltest::TempDir scratch;
    for (const char* jobs : {"0", "-3", "two", "1.5", "", "1025", "99999999999"}) {
        const auto run = runTool({"-j", jobs, "x.stl"}, scratch);
        EXPECT_EQ(run.status, 64) << jobs;
        EXPECT_THAT(run.err, HasSubstr("--jobs")) << jobs;
        EXPECT_EQ(run.out, "") << jobs;
    }
    const auto both = runTool({"--json", "--jsonl", "x.stl"}, scratch);
    EXPECT_EQ(both.status, 64);
    EXPECT_THAT(both.err, HasSubstr("--json with --jsonl"));
}

} // namespace
