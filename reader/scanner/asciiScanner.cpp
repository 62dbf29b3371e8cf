#include "asciiScanner.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace znTranslatorStl {

AsciiScanner::AsciiScanner(std::FILE* stream, std::size_t chunkBytes)
    : file(stream), chunkSize(std::max(chunkBytes, pieceLimit + 1)),
      buffer(new char[chunkSize + slack]()), lineStart(kept) {}

void AsciiScanner::keepLine() {
    if (lineStart != kept) {
        keptAt = pieceOffset();
        std::memcpy(kept, lineStart, lineSize);
        lineStart = kept;
    }
}

void AsciiScanner::refill() {
    // The line may point into the bytes about to be moved or overwritten.
    keepLine();
    const std::size_t tail = filled - next;
    std::memmove(buffer.get(), buffer.get() + next, tail);
    bufferStart += next;
    next = 0;
    filled = tail;
    errno = 0;
    const std::size_t got = std::fread(buffer.get() + tail, 1, chunkSize - tail, file);
    filled += got;
    bytesRead += got;
    if (readReport)
        readReport(readContext, bytesRead);
    streamFailed = false;
    if (got < chunkSize - tail) {
        drained = true;
        if (std::ferror(file)) {
            streamFailed = true;
            readError = errno;
            std::clearerr(file); // fread may try again at the next read, as fgets would
        }
    }
}

void AsciiScanner::readNearTheEnd() {
    // After a read error fgets asks the stream again at every call; so does the scanner.
    if (filled - next < pieceLimit && (!drained || streamFailed))
        refill();
    const std::size_t available = filled - next;
    if (available == 0) {
        // fgets delivers nothing and leaves its buffer as it was.
        (streamFailed ? errorSeen : endSeen) = true;
        return;
    }
    const char* piece = buffer.get() + next;
    const std::size_t limit = std::min(available, pieceLimit);
    // The first line feed among the first `limit` bytes. The slack after the buffer makes the
    // 16-byte loads safe; bytes beyond `limit` do not count.
    std::size_t length = 0;
    for (std::size_t at = 0; at < limit; at += 16) {
        if (const unsigned feeds = lineFeedMask16(piece + at)) {
            const std::size_t feed = at + static_cast<std::size_t>(std::countr_zero(feeds));
            if (feed < limit)
                length = feed + 1;
            break;
        }
    }
    if (length == 0) {
        if (limit == pieceLimit) {
            length = pieceLimit;
        } else {
            // The piece runs into the end of the stream's bytes: fgets would have asked for more.
            if (!streamFailed) {
                endSeen = true;
            } else {
                errorSeen = true;
                if (readError != EAGAIN) {
                    // fgets returns null after a read error, even with bytes gathered; they
                    // are lost. Only EAGAIN lets it hand over what it gathered.
                    next = filled;
                    return;
                }
            }
            length = available;
        }
    }
    next += length;
    lineStart = piece;
    lineSize = length;

    takeWord(piece, length);
}

void AsciiScanner::rewind() {
    keepLine();
    std::rewind(file);
    next = filled = 0;
    bufferStart = 0;
    drained = streamFailed = false;
    endSeen = errorSeen = false;
}

} // namespace znTranslatorStl
