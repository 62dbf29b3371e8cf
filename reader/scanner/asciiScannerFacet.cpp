// The second pass of the ASCII reader over the scanner's buffer, for the facets exporters write.
// After a "facet" line the words of the next seven pieces are known in advance, so each piece is
// checked against its one keyword instead of being classified, and the scanner's state is
// written once for the seven. Anything else goes back to read(), one piece at a time.

#include <bit>
#include <cstdint>

#include "asciiScanner.h"

namespace znTranslatorStl {

// Takes a usual facet whole, clearly faster than one read() a piece in each of the number forms
// exporters write.
bool AsciiScanner::readUsualFacet(float corners[9]) {
    // Seven pieces of at most 79 bytes: each starts while more than 79 bytes are left, as
    // read() takes a piece whole with readInside(); the loads below stay within the buffer and
    // its slack, and a piece taken ends within the data.
    if (filled - next <= 7 * pieceLimit || endSeen || errorSeen)
        return false;
    const char* piece = buffer.get() + next;
    std::size_t length = 0;
    std::size_t lead = 0; // the white space before the piece's word
    // The line feeds of 64 bytes at `block` not yet taken: the line ends of a block come from
    // one load, without a chain of loads from one line's end to the next. That takes a few more
    // instructions than a load at each piece, and the loop is faster for it.
    const char* block = piece;
    std::uint64_t feeds = lineFeedMask64(block);
    // Steps to the next piece and tells whether its word is the keyword. A piece that reaches
    // past the next block, whose first 16 bytes are white space, or which holds no word, is left
    // to read().
    const auto nextIs = [&](std::uint64_t packed, unsigned letters) {
        piece += length;
        if (!feeds) {
            block += 64;
            feeds = lineFeedMask64(block);
            if (!feeds)
                return false;
        }
        const char* const end = block + std::countr_zero(feeds) + 1;
        feeds &= feeds - 1;
        length = static_cast<std::size_t>(end - piece);
        lead = static_cast<std::size_t>(std::countr_zero(~cSpaceMask16(piece)));
        return length <= pieceLimit && lead < 16 && lead < length &&
               isKeywordAt(piece + lead, packed, letters);
    };
    if (!nextIs(detail::packedWord("outer"), 5))
        return false;
    for (int corner = 0; corner < 3; ++corner)
        // The word "vertex" and the stop after it were checked, so the numbers start there and
        // the word is not looked for a second time on every vertex line.
        if (!nextIs(detail::packedWord("vertex"), 6) ||
            parseVertexNumbers(piece, length, piece + lead + 6, corners + 3 * corner) != 3)
            return false;
    if (!nextIs(detail::packedWord("endloop"), 7) || !nextIs(detail::packedWord("endfacet"), 8) ||
        !nextIs(detail::packedWord("facet"), 5))
        return false;
    next = static_cast<std::size_t>(piece + length - buffer.get());
    lineStart = piece;
    lineSize = length;
    word = AsciiKeyword::facet;
    return true;
}

} // namespace znTranslatorStl
