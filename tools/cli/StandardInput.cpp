/*
 * Decides in the constructor how standard input is handed to the importer: by its own descriptor
 * with an offset and length, or by a memory file filled here to the end of input. System call
 * failures go into `why` and leave no descriptor in `bytes`. The object must outlive each import
 * that uses input(), because the destructor closes the memory file.
 */
#include "StandardInput.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stlio {

namespace {

// Reads errno, so it must be called straight after the call that failed.
std::string systemText(const char* what) {
    return fmt::format("{} ({})", what, std::strerror(errno));
}

} // namespace

StandardInput::StandardInput() {
    bytes.name = "<stdin>";
    struct stat info {};
    if (::fstat(STDIN_FILENO, &info) != 0) {
        why = systemText("cannot read standard input");
        return;
    }
    // A file given with "<" is read where it lies. A file the file system sizes at 0 (as those
    // under /proc) is copied as a pipe is, for what a read finds.
    const off_t at = ::lseek(STDIN_FILENO, 0, SEEK_CUR);
    // A pipe gives `at` = -1 and is copied. A 1000-byte file already read up to 200 gets offset
    // 200 and length 800.
    if (S_ISREG(info.st_mode) && at >= 0 && info.st_size > at &&
        (::fcntl(STDIN_FILENO, F_GETFL) & O_ACCMODE) != O_WRONLY) {
        bytes.descriptor = STDIN_FILENO;
        bytes.offset = static_cast<std::uint64_t>(at);
        bytes.length = static_cast<std::uint64_t>(info.st_size - at);
        return;
    }
    held = ::memfd_create("stdin", MFD_CLOEXEC);
    if (held < 0) {
        why = systemText("cannot hold standard input in memory");
        return;
    }
    std::vector<char> buffer(1 << 20);
    std::uint64_t length = 0;
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            why = systemText("cannot read standard input");
            return;
        }
        if (got == 0)
            break;
        // write may take fewer bytes than asked, so the rest is offered again from `put`.
        for (ssize_t put = 0; put < got;) {
            const ssize_t n =
                ::write(held, buffer.data() + put, static_cast<std::size_t>(got - put));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                why = systemText("cannot hold standard input in memory");
                return;
            }
            put += n;
        }
        length += static_cast<std::uint64_t>(got);
    }
    // Set only after end of input, so an early return never offers a partial copy.
    bytes.descriptor = held;
    bytes.length = length;
}

StandardInput::~StandardInput() {
    if (held >= 0)
        ::close(held);
}

} // namespace stlio
