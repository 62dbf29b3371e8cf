// The thumbnailer entry as a file manager uses it: its Exec line read from the installed entry's
// source, its codes put in as the freedesktop thumbnailer convention says (%s the size, %i the
// input's path, %u its URI, %o the output), run without a display, and the PNG checked; and a
// hostile file stopped by the time and memory bounds, with no file left behind.

#include <gtest/gtest.h>

#include <filesystem>
#include <fmt/format.h>

#include <cctype>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../tool_run.h"
#include "MeshPicture.h"
#include "picture_compare.h"
#include "picture_fixtures.h"

namespace {

namespace fs = std::filesystem;

// Built with AddressSanitizer or ThreadSanitizer, as GCC and clang each tell it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

const fs::path entryFile = fs::path(STLIO_SOURCE_DIR) / "tools/cli/stlio.thumbnailer";

// The keys of the entry's [Thumbnailer Entry] group.
std::map<std::string, std::string> readEntry() {
    std::ifstream in(entryFile);
    std::map<std::string, std::string> keys;
    std::string line, group;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        if (line.front() == '[') {
            group = line;
            continue;
        }
        const std::size_t equals = line.find('=');
        if (group == "[Thumbnailer Entry]" && equals != std::string::npos)
            keys[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return keys;
}

// A file: URI of an absolute path, each byte outside the unreserved ones and '/' escaped.
std::string fileUri(const std::string& path) {
    std::string uri = "file://";
    for (const unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~')
            uri += static_cast<char>(c);
        else
            uri += fmt::format("%{:02X}", c);
    }
    return uri;
}

// The Exec line's words with its codes put in, the program named by TryExec replaced by the
// built tool.
std::vector<std::string> commandOf(const std::string& exec, int size, const std::string& input,
                                   const std::string& output) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    for (std::size_t i = 0; i <= exec.size(); ++i) {
        const char c = i < exec.size() ? exec[i] : ' ';
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ' ' && !quoted) {
            if (!word.empty())
                words.push_back(std::exchange(word, {}));
        } else if (c == '%' && i + 1 < exec.size()) {
            const char code = exec[++i];
            if (code == 's')
                word += std::to_string(size);
            else if (code == 'i')
                word += input;
            else if (code == 'u')
                word += fileUri(input);
            else if (code == 'o')
                word += output;
            else if (code == '%')
                word += '%';
        } else {
            word += c;
        }
    }
    return words;
}

// Runs `words` (the first the program) without DISPLAY or WAYLAND_DISPLAY, from the root folder.
stltool::ToolResult runCommand(std::vector<std::string> words, const stltest::TempDir& scratch) {
    stltool::ScopedEnv noDisplay("DISPLAY", "");
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    EXPECT_EQ(words.at(0), "stlio");
    words.erase(words.begin()); // runTool puts the built tool first
    return stltool::runTool(words, scratch);
}

void expectNoFileLeft(const std::string& folder) {
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_NE(entry.path().extension(), ".part") << entry.path();
}

TEST(Thumbnailer, EntryNamesTheToolAndTheStlTypes) {
    const auto keys = readEntry();
    EXPECT_EQ(keys.at("TryExec"), "stlio");
    EXPECT_EQ(keys.at("MimeType"),
              "model/stl;model/x.stl-ascii;model/x.stl-binary;application/sla;");
    EXPECT_NE(keys.at("Exec").find("%o"), std::string::npos);
    EXPECT_NE(keys.at("Exec").find("%s"), std::string::npos);
}

TEST(Thumbnailer, RunAsAFileManagerRunsItGivesAPngNoLargerThanAsked) {
    const stltest::TempDir scratch;
    const std::string exec = readEntry().at("Exec");
    const std::string part = scratch.write(
        "my part #1.stl", stltest::binaryStl(stltest::facetsOf(stltest::cubeMissingTriangle())));
    // %i as the entry gives it, and %u in its place, as an entry may ask.
    std::string byUri = exec;
    byUri.replace(byUri.find("%i"), 2, "%u");
    for (const auto& [line, size] : {std::pair{exec, 128}, {exec, 256}, {byUri, 128}, {exec, 32}}) {
        SCOPED_TRACE(line + " at " + std::to_string(size));
        const std::string out = scratch.path("thumb-" + std::to_string(size) + ".png");
        fs::remove(out);
        const auto result = runCommand(commandOf(line, size, part, out), scratch);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "");
        const stlio::Picture picture = stlio::decodePng(stltest::readBytes(out));
        EXPECT_GT(picture.width, 0);
        EXPECT_LE(picture.width, size);
        EXPECT_LE(picture.height, size);
        // The open edges drawn; no legend in a thumbnail.
        long long red = 0;
        for (std::size_t i = 0; i < picture.rgba.size(); i += 4)
            red += picture.rgba[i] > 200 && picture.rgba[i + 1] < 60 && picture.rgba[i + 2] < 60;
        EXPECT_GT(red, 0);
        EXPECT_EQ(
            picture.rgba[4 * (static_cast<std::size_t>(picture.height - 1) * picture.width) + 3],
            0);
    }
    expectNoFileLeft(scratch.path(""));
}

TEST(Thumbnailer, HostileOrBrokenInputFailsCleanly) {
    const stltest::TempDir scratch;
    const std::string exec = readEntry().at("Exec");
    // A binary header that claims four million facets over a sparse file of zeros: holding them
    // needs far more than 64 MB.
    const std::string huge = scratch.path("huge.stl");
    {
        std::string head = stltest::binaryStl({}, "huge", 4000000u);
        std::ofstream(huge, std::ios::binary) << head;
        fs::resize_file(huge, 84 + 50ull * 4000000u);
    }
    // Two hundred thousand facets: more than a millisecond's work.
    const std::string large =
        scratch.write("large.stl", stltest::binaryStl(std::vector<stltest::Facet>(
                                       200000, {{0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}})));
    const std::string garbage = scratch.write("garbage.stl", std::string(300, '\x7f'));
    const std::string ascii = scratch.write("cut.stl", "solid cut\n facet normal 0 0 1\n outer lo");

    struct Case {
        const char* name;
        std::string input;
        const char* seconds;
        const char* megabytes;
        std::string says;
    };
    std::vector<Case> cases = {
        {"not STL", garbage, "30", "2048", "no thumbnail"},
        {"malformed", ascii, "30", "2048", "no thumbnail"},
        {"missing", scratch.path("none.stl"), "30", "2048", "no thumbnail"},
        {"another host's URI", "file://elsewhere/x.stl", "30", "2048",
         "not a path or a file: URI on this machine"},
        {"time bound", large, "0.001", "2048", "no thumbnail: it took longer than 0.001 s"},
    };
    // The sanitizers' shadow memory leaves no room for an address-space bound, which the tool
    // then does not set.
    if (!sanitized)
        cases.push_back({"memory bound", huge, "30", "64", "no thumbnail: out of memory"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stltool::ScopedEnv seconds("STLIO_THUMBNAIL_SECONDS", c.seconds);
        stltool::ScopedEnv megabytes("STLIO_THUMBNAIL_MEGABYTES", c.megabytes);
        const std::string out = scratch.path("thumb.png");
        std::vector<std::string> words = commandOf(exec, 128, c.input, out);
        const auto result = runCommand(words, scratch);
        EXPECT_NE(result.status, 0);
        EXPECT_NE(result.status, -1) << "killed, not failed";
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
        EXPECT_FALSE(fs::exists(out));
    }
    expectNoFileLeft(scratch.path(""));

    // The output is never the input.
    const std::string part =
        scratch.write("part.stl", stltest::binaryStl(stltest::facetsOf(stltest::closedCube())));
    const std::string before = stltool::readWhole(part);
    const auto over = runCommand(commandOf(exec, 64, part, part), scratch);
    EXPECT_EQ(over.status, 1);
    EXPECT_EQ(stltool::readWhole(part), before);
}

} // namespace
