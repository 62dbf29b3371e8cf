/*
 * Writes a page so that its path only ever receives a finished one. The constructor opens a
 * temporary file, write() fills it, and commit() closes it and hands it to finishBeside() with the
 * first error met. A null file means that opening failed or that commit() has run, and turns later
 * calls into no-ops.
 */
#include "PageFile.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <unistd.h>

#include "PartFile.h"

namespace stlio {

PageFile::PageFile(std::string path) : target(std::move(path)) {
    const int fd = createBeside(target, temporary);
    if (fd < 0) {
        fail("cannot create a file beside it", errno);
        return;
    }
    file = ::fdopen(fd, "wb");
    if (!file) {
        // Saved first, since close() may change errno.
        const int why = errno;
        ::close(fd);
        finishBeside(temporary, target, why);
        fail("cannot write", why);
        return;
    }
    std::setvbuf(file, nullptr, _IOFBF, 1 << 20);
}

PageFile::~PageFile() {
    if (!file)
        return;
    std::fclose(file);
    // No write failed here, but a nonzero reason is needed for the temporary file to be removed
    // instead of renamed.
    finishBeside(temporary, target, EINTR);
}

void PageFile::fail(const char* what, int why) {
    if (problem.empty())
        problem = std::string(what) + ": " + std::strerror(why);
}

void PageFile::write(std::string_view text) {
    if (!file || error != 0)
        return;
    if (std::fwrite(text.data(), 1, text.size(), file) != text.size())
        error = errno ? errno : EIO;
}

const std::string& PageFile::commit() {
    if (!file)
        return problem;
    // Closing flushes the buffer, so a full disk may first show here.
    if (std::fclose(file) != 0 && error == 0)
        error = errno ? errno : EIO;
    file = nullptr;
    const int why = finishBeside(temporary, target, error);
    if (why != 0)
        fail("cannot write", why);
    return problem;
}

} // namespace stlio
