#pragma once

// The fast line reading of the ASCII STL reader. It delivers the same line pieces, first words
// and end-of-file and error indicators as the line-by-line reference the tests hold (fgets with
// a limit of 80, then sscanf " %s"), but from large buffered reads and with no copy of a line.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "asciiBytes.h"
#include "asciiKeyword.h"
#include "asciiVertex.h"

namespace znTranslatorStl {

// A piece whose first word is "solid" or "endsolid", as the counting pass met it.
struct AsciiMark {
    AsciiKeyword word;
    std::uint64_t firstByte; // the piece is the bytes [firstByte, endByte) of the stream
    std::uint64_t endByte;
    std::int64_t line; // the line the piece lies in, counted from 1
    bool startsLine;   // the piece is the first of its line
    std::string rest;  // the piece after the word, up to a zero byte, white space trimmed
};

// Reads an STL text stream as the reference steps do, one piece per read():
// - a piece runs up to and including the next line feed and holds at most 79 bytes; carriage
//   returns and zero bytes are ordinary bytes of it;
// - the line is the piece up to its first zero byte, as the zero-terminated buffer holds it;
// - the current word is the first word of the line (C white space: space, \t \n \v \f \r);
//   a line without one leaves it unchanged;
// - when a read delivers nothing (end of file, or a read error), line and word stay as they were;
// - atEnd() and failed() are what feof and ferror would say after the same fgets calls.
// The line and the word start empty and carry over a rewind(), as the reference's buffers do.
class AsciiScanner {
public:
    // Reads `stream` from its current position in reads of `chunkBytes` (at least 80).
    explicit AsciiScanner(std::FILE* stream, std::size_t chunkBytes = defaultChunk);
    AsciiScanner(const AsciiScanner&) = delete;
    AsciiScanner& operator=(const AsciiScanner&) = delete;

    // One read: the next piece and its first word.
    void read() {
        if (filled - next > pieceLimit)
            readInside();
        else
            readNearTheEnd();
    }
    // Reads to the end as a loop of read() until atEnd() or failed() does, the read that meets
    // the end included, and counts the reads that leave "vertex" and "facet" as the word. The
    // scanner is left as that loop leaves it, ready for the same rewind().
    KeywordReads countToTheEnd();
    // Has countToTheEnd() also note the "solid" and "endsolid" pieces and count the lines.
    void noteSolids() noexcept { marking = true; }
    // What the counting pass noted: its marks, the lines it met (a last line without a line
    // feed counted) and the bytes it read.
    const std::vector<AsciiMark>& marks() const noexcept { return markList; }
    std::int64_t linesSeen() const noexcept { return lineFeeds + !atLineStart; }
    std::uint64_t position() const noexcept { return bufferStart + next; }
    // The seven reads after a "facet" line, when they are the usual ones: "outer", three
    // "vertex" lines whose parseVertex() gives 3 (their floats into `corners`, in order),
    // "endloop", "endfacet" and the next "facet", each a piece that read() would take whole
    // from the buffer and that ends with its line feed. Then the scanner is left as those seven
    // reads leave it, and true is returned. Otherwise (anything unusual, the buffer's end near,
    // atEnd() or failed() already true) nothing changes and false is returned; `corners` is
    // then scratch.
    bool readUsualFacet(float corners[9]);
    // Rewinds the stream (std::rewind, which clears its indicators) and starts reading it anew.
    void rewind();
    // Calls `report(context, bytes)` after each read from the stream with the bytes read so far,
    // over every pass.
    void reportReads(void (*report)(void*, std::uint64_t), void* context) noexcept {
        readReport = report;
        readContext = context;
    }

    bool atEnd() const noexcept { return endSeen; }
    bool failed() const noexcept { return errorSeen; }

    AsciiKeyword keyword() const noexcept { return word; }
    bool wordIs(AsciiKeyword k) const noexcept { return word == k; }
    // The " %*s %f %f %f" conversion of the current line (see parseVertexPiece).
    int parseVertex(float xyz[3]) const { return parseVertexPiece(lineStart, lineSize, xyz); }

    // The current piece: `pieceLength()` bytes at `piece()`. As text, the line ends at its first
    // zero byte. Valid until the next read() or rewind().
    const char* piece() const noexcept { return lineStart; }
    std::size_t pieceLength() const noexcept { return lineSize; }
    // Where the current piece starts in the stream, counted from where reading began.
    std::uint64_t pieceOffset() const noexcept {
        return lineStart == kept
                   ? keptAt
                   : bufferStart + static_cast<std::uint64_t>(lineStart - buffer.get());
    }

    static constexpr std::size_t defaultChunk = std::size_t{1} << 20;

private:
    static constexpr std::size_t pieceLimit = 79;
    // Readable bytes after the end of the buffer's data, for the 16-byte loads of a piece.
    static constexpr std::size_t slack = 96;

    void readInside();
    void readNearTheEnd();
    void countWholePieces(KeywordReads& reads);
    void takeWord(const char* piece, std::size_t length);
    void refill();
    void keepLine();
    void notePiece();

    std::FILE* file;
    std::size_t chunkSize;
    std::unique_ptr<char[]> buffer; // chunkSize bytes and slack; the unread tail moves to its front
    std::size_t next = 0;           // first unread byte
    std::size_t filled = 0;         // end of the bytes read
    bool drained = false;           // the stream has no more bytes (end of file or error)
    bool streamFailed = false;      // ... because of a read error (then tried again)
    int readError = 0;              // errno of that read error
    bool endSeen = false;
    bool errorSeen = false;
    const char* lineStart;
    std::size_t lineSize = 0;
    // The line, when the buffer it points into is reused; with room for parseVertexPiece.
    char kept[pieceLimit + vertexPieceSlack] = {};
    AsciiKeyword word = AsciiKeyword::other;
    std::uint64_t bufferStart = 0; // the stream offset of the buffer's first byte
    std::uint64_t keptAt = 0;      // the stream offset of the line in `kept`
    std::uint64_t bytesRead = 0;
    void (*readReport)(void*, std::uint64_t) = nullptr;
    void* readContext = nullptr;
    bool marking = false;
    std::vector<AsciiMark> markList;
    std::int64_t lineFeeds = 0; // the line feeds of the pieces counted
    bool atLineStart = true;    // the last piece counted ended its line
};

// A whole piece lies in the buffer: it ends after the first line feed among the next 79 bytes,
// or after those 79 bytes. The first 64 are looked at together, so the length of a line takes
// no branch that would have to guess it. The slack after the buffer makes the loads safe.
inline void AsciiScanner::readInside() {
    const char* piece = buffer.get() + next;
    const std::uint64_t feeds = lineFeedMask64(piece);
    std::size_t length;
    if (feeds) {
        length = static_cast<std::size_t>(std::countr_zero(feeds)) + 1;
    } else {
        const unsigned tail = lineFeedMask16(piece + 64) & 0x7FFFu; // bytes 64 to 78
        length = tail ? 65 + static_cast<std::size_t>(std::countr_zero(tail)) : pieceLimit;
    }
    next += length;
    lineStart = piece;
    lineSize = length;
    takeWord(piece, length);
}

// The first word, as " %s" takes it; the line ends at a zero byte. No word: `word` stays.
inline void AsciiScanner::takeWord(const char* piece, std::size_t length) {
    std::size_t at = 0;
    for (;;) {
        const unsigned others = ~cSpaceMask16(piece + at) & 0xFFFFu;
        if (others) {
            at += static_cast<std::size_t>(std::countr_zero(others));
            break;
        }
        at += 16;
        if (at >= length)
            break;
    }
    if (at >= length || piece[at] == '\0')
        return;
    const unsigned stops = cSpaceOrZeroMask16(piece + at);
    const std::size_t wordLength =
        std::min(stops ? static_cast<std::size_t>(std::countr_zero(stops)) : 16, length - at);
    word = classifyEightBytes(piece + at, wordLength);
}

} // namespace znTranslatorStl
