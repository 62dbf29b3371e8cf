#pragma once

// Runs the built stlio program as a user would: with arguments, its standard output and error
// captured, and its exit status.

#include <fcntl.h>
#include <grp.h>
#include <pty.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "import_fixtures.h"

extern char** environ;

namespace stltool {

struct ToolResult {
    int status = -1; // the exit status; -1 when the program did not exit normally
    std::string out;
    std::string err;
};

inline std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline int exitStatusOf(int waitStatus) {
    return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
}

inline std::vector<char*> argvOf(std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

// Standard output and error of the spawned tool go to files, so the pipes can never fill.
inline void addOutputFiles(posix_spawn_file_actions_t& actions, const std::string& outPath,
                           const std::string& errPath) {
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
}

// Waits for the tool when it was started and gathers its exit status and its output.
inline ToolResult finishRun(bool started, pid_t pid, const std::string& outPath,
                            const std::string& errPath) {
    ToolResult result;
    if (started) {
        int waitStatus = 0;
        ::waitpid(pid, &waitStatus, 0);
        result.status = exitStatusOf(waitStatus);
    }
    result.out = readWhole(outPath);
    result.err = readWhole(errPath);
    return result;
}

// stlio with `args`; its output goes through files in `scratch`, so the pipes can never fill.
// Standard input is `input` (a file), /dev/null by default.
inline ToolResult runTool(std::vector<std::string> args, const stltest::TempDir& scratch,
                          const std::string& input = "/dev/null") {
    args.insert(args.begin(), STLIO_TOOL);
    const std::string outPath = scratch.path(".stdout"), errPath = scratch.path(".stderr");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    addOutputFiles(actions, outPath, errPath);
    std::vector<char*> argv = argvOf(args);
    pid_t pid = 0;
    const bool spawned =
        posix_spawn(&pid, STLIO_TOOL, &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return finishRun(spawned, pid, outPath, errPath);
}

// stlio with `args` as runTool, its address space limited to `bytes` (RLIMIT_AS), so that a
// large allocation in the import fails as it would on a machine out of memory.
inline ToolResult runToolLimited(std::vector<std::string> args, const stltest::TempDir& scratch,
                                 rlim_t bytes) {
    args.insert(args.begin(), STLIO_TOOL);
    const std::string outPath = scratch.path(".stdout"), errPath = scratch.path(".stderr");
    std::vector<char*> argv = argvOf(args);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const rlimit limit{bytes, bytes};
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
            ::dup2(err, 2) < 0 || ::setrlimit(RLIMIT_AS, &limit) != 0)
            ::_exit(127);
        ::execv(STLIO_TOOL, argv.data());
        ::_exit(127);
    }
    if (pid < 0)
        return {};
    return finishRun(true, pid, outPath, errPath);
}

// The user a test runs stlio as where permissions must hold: itself, or "nobody" for root,
// whom no permission stops.
inline bool runsAsNobody() {
    return ::geteuid() == 0;
}

// Whether any user may run the built stlio: it and every folder above it open to all for
// search. A build in root's own home is not, and "nobody" could not start it there.
inline bool toolRunsForAll() {
    std::string path = STLIO_TOOL;
    struct stat st;
    while (!path.empty()) {
        if (::stat(path.c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0)
            return false;
        path.resize(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/'));
    }
    return true;
}

// stlio with `args` as runTool, as the user runsAsNobody() picks: the files it must reach have
// to be open to all. Its output files are opened before the user changes.
inline ToolResult runToolUnprivileged(std::vector<std::string> args,
                                      const stltest::TempDir& scratch) {
    args.insert(args.begin(), STLIO_TOOL);
    const std::string outPath = scratch.path(".stdout"), errPath = scratch.path(".stderr");
    std::vector<char*> argv = argvOf(args);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
            ::dup2(err, 2) < 0)
            ::_exit(127);
        const gid_t nobody = 65534;
        if (runsAsNobody() &&
            (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0))
            ::_exit(127);
        ::execv(STLIO_TOOL, argv.data());
        ::_exit(127);
    }
    if (pid < 0)
        return {};
    return finishRun(true, pid, outPath, errPath);
}

// stlio with `args`, `input` written into its standard input through a pipe.
inline ToolResult runToolPiped(std::vector<std::string> args, const stltest::TempDir& scratch,
                               const std::string& input) {
    args.insert(args.begin(), STLIO_TOOL);
    const std::string outPath = scratch.path(".stdout"), errPath = scratch.path(".stderr");
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[0], 0);
    addOutputFiles(actions, outPath, errPath);
    std::vector<char*> argv = argvOf(args);
    pid_t pid = 0;
    const bool spawned =
        posix_spawn(&pid, STLIO_TOOL, &actions, nullptr, argv.data(), environ) == 0;
    ::close(pipeFds[0]);
    for (std::size_t at = 0; spawned && at < input.size();) {
        const ssize_t n = ::write(pipeFds[1], input.data() + at, input.size() - at);
        if (n <= 0)
            break;
        at += static_cast<std::size_t>(n);
    }
    ::close(pipeFds[1]);
    posix_spawn_file_actions_destroy(&actions);
    return finishRun(spawned, pid, outPath, errPath);
}

// Sets an environment variable, which spawned programs inherit, for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name(name) {
        if (const char* old = std::getenv(name))
            saved = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (saved)
            ::setenv(name, saved->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name;
    std::optional<std::string> saved;
};

// stlio with `args` on a pseudo-terminal, as in an interactive shell: what the terminal shows
// (standard output and error together) and the exit status.
inline ToolResult runToolOnTerminal(std::vector<std::string> args) {
    args.insert(args.begin(), STLIO_TOOL);
    std::vector<char*> argv = argvOf(args);
    int master = -1;
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        ::execv(STLIO_TOOL, argv.data());
        ::_exit(127);
    }
    ToolResult result;
    if (pid < 0)
        return result;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0)
            break; // EIO once the child has closed its side
        result.out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(master);
    int waitStatus = 0;
    ::waitpid(pid, &waitStatus, 0);
    result.status = exitStatusOf(waitStatus);
    return result;
}

// The lines of a text, without their line breaks.
inline std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace stltool
