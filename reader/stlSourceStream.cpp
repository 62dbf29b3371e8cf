/*
 * Presents a byte range of a descriptor as a read-only stdio stream through fopencookie. A
 * heap-allocated SourceRange serves as the cookie: readRange and seekRange share its position,
 * which counts from the start of the range and not of the file, and closeRange frees it when the
 * stream is closed.
 */
#include "stlSourceStream.h"

#include <cerrno>
#include <limits>
#include <new>

#include <unistd.h>

namespace znTranslatorStl {

namespace {

struct SourceRange {
    int descriptor;
    std::uint64_t offset;
    std::uint64_t length;
    std::uint64_t position = 0; // within the range
    bool ownsDescriptor;
};

ssize_t readRange(void* cookie, char* bytes, std::size_t wanted) {
    auto& range = *static_cast<SourceRange*>(cookie);
    if (range.position >= range.length)
        return 0;
    // Cuts the request at the range's end: with length 100 and position 90, a request for 4096
    // bytes becomes 10.
    if (wanted > range.length - range.position)
        wanted = static_cast<std::size_t>(range.length - range.position);
    constexpr auto mostOffset = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());
    // Compares by subtraction, so the test itself cannot wrap and the sum passed to pread fits
    // off_t.
    if (range.offset > mostOffset || range.position > mostOffset - range.offset)
        return 0; // beyond any file's end
    ssize_t got;
    // A signal can interrupt pread before it reads anything; without the retry, stdio would record
    // a stream error.
    do {
        got = ::pread(range.descriptor, bytes, wanted,
                      static_cast<off_t>(range.offset + range.position));
    } while (got < 0 && errno == EINTR);
    if (got > 0)
        range.position += static_cast<std::uint64_t>(got);
    return got;
}

int seekRange(void* cookie, off64_t* where, int whence) {
    auto& range = *static_cast<SourceRange*>(cookie);
    std::int64_t base;
    switch (whence) {
    case SEEK_SET:
        base = 0;
        break;
    case SEEK_CUR:
        base = static_cast<std::int64_t>(range.position);
        break;
    default: // SEEK_END: only a bounded range has a known end
        if (range.length == std::numeric_limits<std::uint64_t>::max()) {
            errno = EINVAL;
            return -1;
        }
        base = static_cast<std::int64_t>(range.length);
        break;
    }
    const std::int64_t target = base + *where;
    if (target < 0) {
        errno = EINVAL;
        return -1;
    }
    // A target past the range's end is accepted; the next readRange then returns 0, which stdio
    // takes as end of file.
    range.position = static_cast<std::uint64_t>(target);
    *where = target;
    return 0;
}

int closeRange(void* cookie) {
    auto* range = static_cast<SourceRange*>(cookie);
    const int result = range->ownsDescriptor ? ::close(range->descriptor) : 0;
    delete range;
    return result;
}

} // namespace

std::FILE* openSourceStream(int descriptor, std::uint64_t offset, std::uint64_t length,
                            bool ownsDescriptor) {
    auto* range = new (std::nothrow) SourceRange{descriptor, offset, length, 0, ownsDescriptor};
    if (!range)
        return nullptr;
    const cookie_io_functions_t calls{readRange, nullptr, seekRange, closeRange};
    std::FILE* stream = ::fopencookie(range, "rb", calls);
    // Without a stream closeRange never runs, so the range must be freed here.
    if (!stream)
        delete range;
    return stream;
}

} // namespace znTranslatorStl
