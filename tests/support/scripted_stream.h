#pragma once

// A stdio stream whose bytes the test scripts (glibc's fopencookie). Every rewind switches it to
// the next version of its content, so a test can show a reader a file that changes between its
// passes; a version may end in a read error instead of end of file.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/types.h>
#include <vector>

namespace stltest {

struct StreamVersion {
    std::string bytes;
    int failWith = 0; // errno of the read error after the bytes; 0: end of file there
};

namespace detail {

struct ScriptedState {
    std::vector<StreamVersion> versions;
    std::size_t current = 0;
    std::size_t position = 0;
};

inline ssize_t scriptedRead(void* cookie, char* buffer, std::size_t size) {
    auto* state = static_cast<ScriptedState*>(cookie);
    const StreamVersion& version = state->versions[state->current];
    if (state->position < version.bytes.size()) {
        const std::size_t n = std::min(size, version.bytes.size() - state->position);
        std::memcpy(buffer, version.bytes.data() + state->position, n);
        state->position += n;
        return static_cast<ssize_t>(n);
    }
    if (version.failWith != 0) {
        errno = version.failWith;
        return -1;
    }
    return 0;
}

inline int scriptedSeek(void* cookie, off64_t* offset, int whence) {
    auto* state = static_cast<ScriptedState*>(cookie);
    off64_t target = *offset;
    if (whence == SEEK_CUR)
        target += static_cast<off64_t>(state->position);
    else if (whence == SEEK_END)
        target += static_cast<off64_t>(state->versions[state->current].bytes.size());
    if (target < 0)
        return -1;
    if (whence == SEEK_SET && target == 0 && state->current + 1 < state->versions.size())
        ++state->current;
    state->position = static_cast<std::size_t>(target);
    *offset = target;
    return 0;
}

inline int scriptedClose(void* cookie) {
    delete static_cast<ScriptedState*>(cookie);
    return 0;
}

} // namespace detail

// Opens a stream that reads versions[0] first and versions[k] after the k-th rewind (the last
// version stays once reached). fclose frees its state.
inline std::FILE* scriptedStream(std::vector<StreamVersion> versions) {
    auto* state = new detail::ScriptedState{std::move(versions)};
    cookie_io_functions_t functions{detail::scriptedRead, nullptr, detail::scriptedSeek,
                                    detail::scriptedClose};
    std::FILE* file = ::fopencookie(state, "rb", functions);
    if (!file)
        delete state;
    return file;
}

// A stream of `bytes` followed by a read error.
inline std::FILE* failingStream(const std::string& bytes, int error = EIO) {
    return scriptedStream({{bytes, error}});
}

} // namespace stltest
