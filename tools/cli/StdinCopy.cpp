/*
 * Drains standard input into stdin.stl inside a fresh folder, all in the constructor, so path()
 * and failure() are settled once it returns. `file` is set only when the copy is complete;
 * `folder` is set as soon as the folder exists, so the destructor cleans up after success and
 * failure alike.
 */
#include "StdinCopy.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include <fmt/format.h>
#include <unistd.h>

namespace stlio {

StdinCopy::StdinCopy() {
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp overwrites the six X's in place, so `pattern` holds
    // the real name afterwards.
    std::string pattern = fmt::format("{}/stlio-XXXXXX", tmp && *tmp ? tmp : "/tmp");
    if (!::mkdtemp(pattern.data())) {
        why = fmt::format("cannot make a temporary folder ({})", std::strerror(errno));
        return;
    }
    folder = pattern;
    // Named so that the shape the importer names after the file is "stdin".
    const std::string copy = folder + "/stdin.stl";
    std::FILE* out = std::fopen(copy.c_str(), "wb");
    if (!out) {
        why = fmt::format("cannot write a temporary file ({})", std::strerror(errno));
        return;
    }
    std::vector<char> buffer(1 << 20);
    bool failed = false;
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            why = fmt::format("cannot read standard input ({})", std::strerror(errno));
            failed = true;
            break;
        }
        if (got == 0)
            break;
        if (std::fwrite(buffer.data(), 1, static_cast<std::size_t>(got), out) !=
            static_cast<std::size_t>(got)) {
            why = fmt::format("cannot write a temporary file ({})", std::strerror(errno));
            failed = true;
            break;
        }
    }
    // fclose writes out what is still buffered and can fail for lack of room; an earlier reason in
    // `why` is kept.
    if (std::fclose(out) != 0 && !failed) {
        why = fmt::format("cannot write a temporary file ({})", std::strerror(errno));
        failed = true;
    }
    if (!failed)
        file = copy;
}

StdinCopy::~StdinCopy() {
    if (!folder.empty()) {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
}

} // namespace stlio
