// stlio on input it cannot import, and on a wrong command line: the exit status and the one
// line that says what went wrong, for which file. Never a crash, never a hang.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "mesh_builder.h"
#include "shared_inputs.h"
#include "tool_run.h"

namespace {

using stltool::runTool;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// A binary header announcing `count` facets, the file made as large as they need by a hole:
// nothing of it is stored, and the importer reads only the 84 bytes before it refuses.
std::string sparseBinary(const stltest::TempDir& d, const char* name, std::uint32_t count) {
    const std::string path = d.write(name, stltest::binaryStl({}, "big", count));
    EXPECT_EQ(::truncate(path.c_str(), 84 + 50 * static_cast<off_t>(count)), 0);
    return path;
}

const std::string malformedAscii = "solid broken\n"
                                   "  facet normal 0 0 1\n"
                                   "    outer loop\n"
                                   "      vertex 0 0 0\n"
                                   "      vertex 1 0 0\n"
                                   "    endloop\n"
                                   "  endfacet\n"
                                   "endsolid broken\n";

// An input and what the tool tells of it, as an entry of the table the Python module is tested
// on too (tests/support/shared_inputs.json): the outcome, the exit status, the JSON "error"
// (reason, code, message, hint) and, once the file was classified, the format, the title and the
// counts of what the reader stored.
struct TableInput {
    nlohmann::json entry;
    // Makes the input in a scratch folder; returns its path.
    std::function<std::string(const stltest::TempDir&)> make;
};

void PrintTo(const TableInput& c, std::ostream* out) {
    *out << c.entry.at("name").get<std::string>();
}

std::string nameOf(const ::testing::TestParamInfo<TableInput>& info) {
    return info.param.entry.at("name").get<std::string>();
}

// The table's entries of one kind, complete or not.
std::vector<TableInput> tableInputs(bool complete) {
    std::vector<TableInput> inputs;
    for (const nlohmann::json& entry : stltool::sharedInputs())
        if ((entry.at("outcome") == "complete") == complete)
            inputs.push_back({entry, [entry](const stltest::TempDir& d) {
                                  return stltool::makeSharedInput(entry, d);
                              }});
    return inputs;
}

std::vector<TableInput> badInputs() {
    std::vector<TableInput> inputs = tableInputs(false);
    // A folder is walked for its .stl files; one with none is reported as not opened. The
    // module reads a folder as the one file it was asked for, so this is the tool's alone.
    inputs.push_back({{{"name", "directory"},
                       {"outcome", "not opened"},
                       {"status", 1},
                       {"reason", "is a folder that holds no .stl file"},
                       {"code", 0}},
                      [](const stltest::TempDir& d) {
                          std::filesystem::create_directory(d.path("folder.stl"));
                          return d.path("folder.stl");
                      }});
    return inputs;
}

// How the text report's outcome line begins for each outcome the JSON names.
std::string outcomeInText(const std::string& outcome) {
    if (outcome == "not opened")
        return "not imported: ";
    if (outcome == "internal error")
        return "internal error: ";
    return "model without product: ";
}

class BadInputTest : public ::testing::TestWithParam<TableInput> {
protected:
    stltest::TempDir scratch;
    const nlohmann::json& c = GetParam().entry;
};

TEST_P(BadInputTest, OneLineSaysWhatWentWrong) {
    const std::string path = GetParam().make(scratch);
    const auto run = runTool({path}, scratch);
    EXPECT_EQ(run.status, c["status"]);
    EXPECT_EQ(run.err, "stlio: " + path + ": " + stltool::sharedFailureLine(c) + "\n");
    EXPECT_THAT(run.out, StartsWith(path + "\n"));
    EXPECT_THAT(run.out, HasSubstr("  outcome         " + outcomeInText(c["outcome"])));
    if (c.contains("trianglesRead"))
        EXPECT_THAT(run.out, HasSubstr("  triangles read  " + c["trianglesRead"].dump() + "\n"));
    else
        EXPECT_THAT(run.out, Not(HasSubstr("triangles read")));
}

TEST_P(BadInputTest, JsonCarriesTheFailure) {
    const std::string path = GetParam().make(scratch);
    const auto run = runTool({"--json", path}, scratch);
    EXPECT_EQ(run.status, c["status"]);
    // The failure line still goes to standard error; the importer's log lines do not.
    EXPECT_EQ(run.err, "stlio: " + path + ": " + stltool::sharedFailureLine(c) + "\n");
    const auto doc = nlohmann::json::parse(run.out);
    EXPECT_EQ(doc["exitStatus"], c["status"]);
    const auto& file = doc["files"][0];
    EXPECT_EQ(file["exitStatus"], c["status"]);
    EXPECT_EQ(file["outcome"], c["outcome"]);
    // The reason, the importer's code (0 where it gave none) and message, and the hint apart.
    const auto& error = file["error"];
    EXPECT_EQ(error["reason"], c["reason"]);
    EXPECT_EQ(error["code"], c["code"]);
    EXPECT_EQ(error.contains("message"), c.contains("message"));
    EXPECT_EQ(error.value("message", std::string()), c.value("message", std::string()));
    EXPECT_EQ(error.contains("hint"), c.contains("hint"));
    EXPECT_EQ(error.value("hint", std::string()), c.value("hint", std::string()));
    EXPECT_FALSE(file.contains("mesh"));
    // What the file said of itself, once it was classified.
    for (const char* key : {"format", "trianglesRead", "verticesRead"}) {
        EXPECT_EQ(file.contains(key), c.contains(key)) << key;
        if (c.contains(key)) {
            EXPECT_EQ(file[key], c[key]) << key;
        }
    }
    EXPECT_EQ(file.contains("header"), c.contains("title"));
    if (c.contains("title")) {
        EXPECT_EQ(file["header"], c["title"]);
    }
}

// On a terminal that shows the report and standard error together, the failure is told once:
// the outcome line carries what the failure line would, and no failure line follows.
TEST_P(BadInputTest, OnATerminalTheFailureIsToldOnce) {
    const std::string path = GetParam().make(scratch);
    const auto run = stltool::runToolOnTerminal({"-q", path});
    EXPECT_EQ(run.status, c["status"]);
    std::string told = stltool::sharedFailureLine(c);
    if (const std::size_t at = told.find(", the model has no product"); at != std::string::npos)
        told.erase(at, std::string(", the model has no product").size());
    EXPECT_THAT(run.out,
                HasSubstr("  outcome         " + outcomeInText(c["outcome"]) + told + "\r\n"));
    EXPECT_THAT(run.out, Not(HasSubstr("stlio: " + path)));
}

INSTANTIATE_TEST_SUITE_P(Inputs, BadInputTest, ::testing::ValuesIn(badInputs()), nameOf);

// The table's complete inputs: the title (the header) and counts the module gives too.
class CompleteInputTest : public ::testing::TestWithParam<TableInput> {
protected:
    stltest::TempDir scratch;
    const nlohmann::json& c = GetParam().entry;
};

TEST_P(CompleteInputTest, JsonGivesTheTitleAndCounts) {
    const std::string path = GetParam().make(scratch);
    const auto run = runTool({"--json", path}, scratch);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const auto doc = nlohmann::json::parse(run.out);
    const auto& file = doc["files"][0];
    EXPECT_EQ(file["outcome"], "complete");
    EXPECT_FALSE(file.contains("error"));
    EXPECT_EQ(file["format"], c["format"]);
    EXPECT_EQ(file["header"], c["title"]);
    EXPECT_EQ(file["trianglesRead"], c["trianglesRead"]);
    EXPECT_EQ(file["verticesRead"], c["verticesRead"]);
    EXPECT_EQ(file["mesh"]["vertices"], c["mesh"]["vertices"]);
    EXPECT_EQ(file["mesh"]["triangles"], c["mesh"]["triangles"]);
}

INSTANTIATE_TEST_SUITE_P(Inputs, CompleteInputTest, ::testing::ValuesIn(tableInputs(true)), nameOf);

// A file under /sys that the file system sizes at a page or more and that holds one short line;
// empty when there is none here.
std::string shortSysFile() {
    for (const char* path : {"/sys/kernel/mm/transparent_hugepage/enabled",
                             "/sys/kernel/mm/transparent_hugepage/defrag",
                             "/sys/devices/system/cpu/online", "/sys/power/state"}) {
        struct stat info {};
        const std::size_t held = stltool::readWhole(path).size();
        if (::stat(path, &info) == 0 && info.st_size >= 84 && held > 0 && held < 84)
            return path;
    }
    return {};
}

TEST(BadInput, SysFileIsTooShortByWhatItHolds) {
    const std::string path = shortSysFile();
    if (path.empty())
        GTEST_SKIP() << "no short /sys file sized as a page here";
    stltest::TempDir scratch;
    const auto run = runTool({path}, scratch);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "stlio: " + path + ": too short: " + std::to_string(stltool::readWhole(path).size()) +
                  " bytes, where STL needs at least 84 (error 1: Initialization error.)\n");
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define STLIO_TEST_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define STLIO_TEST_UNDER_ASAN 1
#endif

TEST(BadInput, OutOfMemoryIsAnInternalErrorInTextAndJson) {
#ifdef STLIO_TEST_UNDER_ASAN
    GTEST_SKIP() << "the sanitizer reserves more address space than the limit allows";
#endif
    stltest::TempDir scratch;
    // 20 million facets want 720 MB of corners at once; the program may map 512 MB in all.
    const std::string path = sparseBinary(scratch, "huge.stl", 20'000'000u);
    const rlim_t limit = 512ull << 20;
    const auto text = stltool::runToolLimited({path}, scratch, limit);
    EXPECT_EQ(text.status, 3);
    EXPECT_EQ(text.err, "stlio: " + path + ": out of memory\n");
    EXPECT_THAT(text.out, HasSubstr("  outcome         internal error: out of memory\n"));

    const auto json = stltool::runToolLimited({"--json", path}, scratch, limit);
    EXPECT_EQ(json.status, 3);
    EXPECT_EQ(json.err, text.err);
    const auto doc = nlohmann::json::parse(json.out);
    const auto& file = doc["files"][0];
    EXPECT_EQ(file["outcome"], "internal error");
    EXPECT_EQ(file["exitStatus"], 3);
    EXPECT_EQ(file["error"]["reason"], "out of memory");
    EXPECT_EQ(file["error"]["code"], 0) << "the importer gave no code: it did not return";
}

TEST(BadInput, UnreadableFileIsNamedSo) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    stltest::TempDir scratch;
    const std::string path = scratch.write("locked.stl", stltest::asciiStl({stltest::unitFacet()}));
    ::chmod(path.c_str(), 0);
    const auto run = runTool({path}, scratch);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "stlio: " + path +
                  ": cannot be read (Permission denied) (error 1: Initialization error.)\n");
}

TEST(BadInput, HighestStatusOfSeveralFilesApplies) {
    stltest::TempDir scratch;
    const std::string good = scratch.write("good.stl", stltest::asciiStl(stltest::cubeFacets()));
    const std::string bad = scratch.write("bad.stl", malformedAscii);
    const std::string missing = scratch.path("missing.stl");

    struct Case {
        std::vector<std::string> files;
        int status;
    };
    const Case cases[] = {
        {{good, good}, 0},   {{good, missing}, 1},      {{missing, good}, 1},
        {{bad, missing}, 2}, {{missing, bad, good}, 2},
    };
    for (const Case& c : cases) {
        const auto run = runTool(c.files, scratch);
        EXPECT_EQ(run.status, c.status) << ::testing::PrintToString(c.files);
        // Every file is reported, the good ones in full, each failure in one line of its own.
        for (const std::string& file : c.files)
            EXPECT_THAT(run.out, HasSubstr(file + "\n"));
        const auto errors = stltool::linesOf(run.err);
        EXPECT_EQ(errors.size(), static_cast<std::size_t>(std::count_if(
                                     c.files.begin(), c.files.end(),
                                     [&](const std::string& f) { return f != good; })));
    }
}

struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    const char* says;
};

const UsageCase usageCases[] = {
    {"unknownOption", {"--bogus"}, "--bogus"},
    {"toleranceNotANumber", {"--tolerance", "abc"}, "'abc' is not a number"},
    {"toleranceNegative", {"--tolerance", "-1"}, "not a finite number of 0 or more"},
    {"toleranceNaN", {"--tolerance", "nan"}, "not a finite number of 0 or more"},
    {"toleranceTrailingText", {"--tolerance", "0.1mm"}, "'0.1mm' is not a number"},
    {"toleranceMissing", {"--tolerance"}, "--tolerance"},
    {"toleranceBeyondFloat", {"--tolerance", "1e39"}, "'1e39' is beyond the float range"},
    {"toleranceWithoutMerge",
     {"--no-merge", "--tolerance", "0.1", "part.stl"},
     "--tolerance with --no-merge: no vertices are merged"},
};

void PrintTo(const UsageCase& c, std::ostream* out) {
    *out << c.name;
}

class UsageTest : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageTest, WrongCommandLineIsStatus64) {
    stltest::TempDir scratch;
    const auto run = runTool(GetParam().args, scratch);
    EXPECT_EQ(run.status, 64);
    EXPECT_EQ(run.out, "");
    EXPECT_THAT(run.err, StartsWith("stlio: "));
    EXPECT_THAT(run.err, HasSubstr(GetParam().says));
    EXPECT_THAT(run.err, HasSubstr("Run 'stlio --help' for the options."));
}

INSTANTIATE_TEST_SUITE_P(Arguments, UsageTest, ::testing::ValuesIn(usageCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
