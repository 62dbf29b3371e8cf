// The counting pass of the ASCII reader over the scanner's buffer. Only whether the first word
// of a piece is "vertex", "facet", another word or none matters to it, so it finds the line ends
// of 64 bytes at once and tells those cases apart without branches on the words.

#include <bit>

#include "asciiScanner.h"

namespace znTranslatorStl {

KeywordReads AsciiScanner::countToTheEnd() {
    KeywordReads reads;
    const auto tally = [&] {
        reads.vertices += word == AsciiKeyword::vertex;
        reads.facets += word == AsciiKeyword::facet;
    };
    const auto readOne = [&] {
        const std::uint64_t before = position();
        read();
        tally();
        if (marking && position() > before)
            notePiece();
    };
    readOne();
    while (!endSeen && !errorSeen) {
        countWholePieces(reads);
        // What the pieces above leave out: a piece near the buffer's end, a refill, the end of
        // the stream, a piece of 79 bytes without a line feed, one that starts with 16 bytes of
        // white space, and while marking, a piece that may be a "solid" or "endsolid" one.
        readOne();
    }
    return reads;
}

// The piece read() just delivered: its line, and a mark when its own first word (not one
// carried over from an earlier piece) is "solid" or "endsolid".
void AsciiScanner::notePiece() {
    const char* const piece = lineStart;
    const std::size_t length = lineSize;
    std::size_t at = 0;
    while (at < length && isCSpace(piece[at]))
        ++at;
    if (at < length && piece[at] != '\0') {
        std::size_t end = at;
        while (end < length && piece[end] != '\0' && !isCSpace(piece[end]))
            ++end;
        const AsciiKeyword own = classifyEightBytes(piece + at, end - at);
        if (own == AsciiKeyword::solid || own == AsciiKeyword::endsolid) {
            std::size_t restStart = end, restEnd = end;
            while (restEnd < length && piece[restEnd] != '\0')
                ++restEnd;
            while (restStart < restEnd && isCSpace(piece[restStart]))
                ++restStart;
            while (restEnd > restStart && isCSpace(piece[restEnd - 1]))
                --restEnd;
            const std::uint64_t first = pieceOffset();
            markList.push_back({own, first, first + length, lineFeeds + 1, atLineStart,
                                std::string(piece + restStart, restEnd - restStart)});
        }
    }
    atLineStart = length > 0 && piece[length - 1] == '\n';
    lineFeeds += atLineStart;
}

namespace {

constexpr std::uint64_t vertexBytes = detail::packedWord("vertex");
constexpr std::uint64_t facetBytes = detail::packedWord("facet");
constexpr auto solidStart = static_cast<std::uint32_t>(detail::packedWord("soli"));
constexpr auto endsolidStart = static_cast<std::uint32_t>(detail::packedWord("ends"));

} // namespace

// The pieces from `next` that read() would take whole with readInside(): they start while more
// than 79 bytes are left, end with a line feed within 79 bytes, and have a byte other than white
// space among their first 16. Stops at the first other piece.
// Clearly faster than one read() a piece: most of what the pass costs is finding the line feeds.
void AsciiScanner::countWholePieces(KeywordReads& reads) {
    if (filled - next <= pieceLimit)
        return;
    const char* const base = buffer.get();
    const std::size_t stop = filled - pieceLimit;
    std::size_t at = next, block = next, last = next;
    // The word so far as 1 ("vertex"), 1 << 32 ("facet") or 0 (another word), and its sum over
    // the pieces of a block: the "vertex" reads in the low half, the "facet" reads in the high.
    std::uint64_t current = std::uint64_t{word == AsciiKeyword::vertex} |
                            std::uint64_t{word == AsciiKeyword::facet} << 32;
    std::uint64_t both = 0;
    // The last piece with a word, whose keyword the scanner keeps at the end (0, 0: none).
    std::size_t wordPiece = 0, wordPieceEnd = 0;
    std::int64_t vertices = 0, facets = 0, pieces = 0;
    // The loads of 64 bytes at `block` stay within the slack: block < at + 79 < filled. A line
    // feed found past `filled` lies more than 79 bytes after `at` and ends the count.
    while (at < stop && block - at < pieceLimit) {
        std::uint64_t feeds = lineFeedMask64(base + block);
        for (; feeds; feeds &= feeds - 1) {
            const std::size_t end = block + static_cast<std::size_t>(std::countr_zero(feeds)) + 1;
            const char* const piece = base + at;
            // The white space before the word; 16 when it fills the first 16 bytes.
            const unsigned lead = static_cast<unsigned>(std::countr_zero(~cSpaceMask16(piece)));
            if (end - at > pieceLimit || at >= stop || lead >= 16)
                break;
            // The piece ends with its line feed, so a word that starts in it ends in it, at white
            // space or a zero byte: "vertex" is six letters and a stop, "facet" five and a stop.
            const bool hasWord = lead < end - at && piece[lead] != '\0';
            // A piece whose word may be "solid" or "endsolid" is left to read(), which notes it.
            const auto four = static_cast<std::uint32_t>(loadEight(piece + lead)) | 0x20202020u;
            if ((four == solidStart) | (four == endsolidStart))
                break;
            const std::uint64_t isVertex = isKeywordAt(piece + lead, vertexBytes, 6);
            const std::uint64_t isFacet = isKeywordAt(piece + lead, facetBytes, 5);
            current = hasWord ? isVertex | isFacet << 32 : current;
            wordPiece = hasWord ? at : wordPiece;
            wordPieceEnd = hasWord ? end : wordPieceEnd;
            both += current;
            ++pieces;
            last = at;
            at = end;
        }
        vertices += static_cast<std::int64_t>(both & 0xFFFFFFFFu);
        facets += static_cast<std::int64_t>(both >> 32);
        both = 0;
        if (feeds) // a piece the loop does not take
            break;
        block += 64;
    }
    if (at == next)
        return;
    reads.vertices += vertices;
    reads.facets += facets;
    lineFeeds += pieces;
    atLineStart = true;
    if (wordPieceEnd != 0)
        takeWord(base + wordPiece, wordPieceEnd - wordPiece);
    lineStart = base + last;
    lineSize = at - last;
    next = at;
}

} // namespace znTranslatorStl
