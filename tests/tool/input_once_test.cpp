// stlio opens its input once, whatever it then reads of it (the whole file, the two passes of
// ASCII, each solid of a split), and leaves nothing behind, not even when killed: standard input
// and the solids of a split are read in place or held in memory, never copied to a file.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/ioctl.h>
#include <thread>
#include <vector>

#include "tool_run.h"

namespace {

using ::testing::HasSubstr;

// The opens of `path` that strace logged in `log`.
int opensOf(const std::string& log, const std::string& path) {
    int opens = 0;
    for (const std::string& line : stltool::linesOf(log))
        if (line.find("open") != std::string::npos &&
            line.find('"' + path + '"') != std::string::npos)
            ++opens;
    return opens;
}

// Whether strace runs here and may trace a child (a container may forbid ptrace).
bool straceWorks() {
    return std::system("strace -f -o /dev/null true >/dev/null 2>&1") == 0;
}

struct OpensCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> options;
    int status;
};

std::string twoSolids() {
    return stltest::asciiStl({stltest::unitFacet()}, "a") +
           stltest::asciiStl(stltest::cubeFacets(), "b");
}

TEST(InputOnce, EachFileIsOpenedOnce) {
    if (!straceWorks())
        GTEST_SKIP() << "strace is not installed, or may not trace here";
    const OpensCase cases[] = {
        {"ascii", stltest::asciiStl(stltest::cubeFacets()), {}, 0},
        {"binary", stltest::binaryStl(stltest::cubeFacets()), {}, 0},
        {"binaryWrittenOut", stltest::binaryStl(stltest::cubeFacets()), {"-o", "out.stl"}, 0},
        {"twoSolids", twoSolids(), {}, 2},
        {"twoSolidsSplit", twoSolids(), {"--split-solids"}, 0},
        {"malformed",
         "solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\n" + std::string(80, ' '),
         {},
         2},
    };
    for (const OpensCase& c : cases) {
        SCOPED_TRACE(c.name);
        stltest::TempDir scratch;
        const std::string path = scratch.write("part.stl", c.bytes);
        const std::string log = scratch.path("strace.log");
        std::vector<std::string> args = {"-f", "-e", "trace=open,openat", "-o", log, STLIO_TOOL};
        for (const std::string& option : c.options)
            args.push_back(option == "out.stl" ? scratch.path(option) : option);
        args.push_back(path);
        // LeakSanitizer cannot stop a traced program's threads to look for leaks.
        std::string command = "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 strace";
        for (const std::string& arg : args)
            command += " '" + arg + "'";
        command += " >" + scratch.path("out") + " 2>&1";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.status) << stltool::readWhole(scratch.path("out"));
        EXPECT_EQ(opensOf(stltool::readWhole(log), path), 1) << stltool::readWhole(log);
    }
}

// The files and folders in `folder`, by name.
std::vector<std::string> entriesOf(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

TEST(InputOnce, NothingIsLeftInTheTemporaryFolder) {
    stltest::TempDir scratch;
    const std::string tmp = scratch.path("tmp");
    std::filesystem::create_directory(tmp);
    const stltool::ScopedEnv tmpdir("TMPDIR", tmp);
    const std::string two = scratch.write("two.stl", twoSolids());

    // A file given with "<", a pipe, and a split of both.
    EXPECT_EQ(stltool::runTool({"-q", "-"}, scratch, two).status, 2);
    const auto piped = stltool::runToolPiped({"-q", "--split-solids", "-"}, scratch, twoSolids());
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_THAT(piped.out, HasSubstr("<stdin>: solid 2 \"b\"\n"));
    EXPECT_EQ(stltool::runTool({"-q", "--split-solids", two}, scratch).status, 0);
    EXPECT_EQ(stltool::runTool({"-q", "--split-solids", "-"}, scratch, two).status, 0);
    EXPECT_THAT(entriesOf(tmp), ::testing::IsEmpty());
}

TEST(InputOnce, NothingIsLeftWhenKilledWhileReadingStandardInput) {
    stltest::TempDir scratch;
    const std::string tmp = scratch.path("tmp");
    std::filesystem::create_directory(tmp);
    const stltool::ScopedEnv tmpdir("TMPDIR", tmp);

    // Standard input is a pipe that stays open: stlio reads what is there and waits for more.
    int pipeFds[2];
    ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[0], 0);
    stltool::addOutputFiles(actions, scratch.path("out"), scratch.path("err"));
    std::vector<std::string> args = {STLIO_TOOL, "-"};
    std::vector<char*> argv = stltool::argvOf(args);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, STLIO_TOOL, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[0]);
    const std::string part = stltest::asciiStl(stltest::cubeFacets()).substr(0, 300);
    ASSERT_EQ(::write(pipeFds[1], part.data(), part.size()), static_cast<ssize_t>(part.size()));
    // Until stlio has taken the bytes: it is past the start, reading standard input.
    int waiting = 1;
    for (int tries = 0; tries < 500 && waiting > 0; ++tries) {
        ASSERT_EQ(::ioctl(pipeFds[1], FIONREAD, &waiting), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(waiting, 0) << "stlio did not read its standard input";
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(pipeFds[1]);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_THAT(entriesOf(tmp), ::testing::IsEmpty());
}

} // namespace
