// The second pass of the ASCII reader over the scanner's buffer, for the facets exporters write.
// After a "facet" line the words of the next seven pieces are known in advance, so each piece is
// checked against its one keyword instead of being classified, and the scanner's state is
// written once for the seven. Anything else goes back to read(), one piece at a time.

#include <bit>
#include <cstdint>

#include "asciiScanner.h"

namespace znTranslatorStl {

namespace {

// The length of the piece at `p` when a line feed ends it within 79 bytes, else 0. The 80 bytes
// at `p` must be readable.
std::size_t pieceWithFeed(const char* p) noexcept {
    if (const std::uint64_t feeds = lineFeedMask64(p))
        return static_cast<std::size_t>(std::countr_zero(feeds)) + 1;
    const unsigned tail = lineFeedMask16(p + 64) & 0x7FFFu; // bytes 64 to 78
    return tail ? 65 + static_cast<std::size_t>(std::countr_zero(tail)) : 0;
}

// Whether the word at `word` is the keyword `packed` of `letters` (1 to 8) small letters: those
// letters in either case, then a byte that ends a word. Such a word is the one takeWord() finds
// and classifyEightBytes() names by that keyword. Reads 9 bytes at `word`.
bool isKeywordAt(const char* word, std::uint64_t packed, unsigned letters) noexcept {
    const std::uint64_t bytes = detail::loadEightBytes(word);
    const std::uint64_t kept =
        letters == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << 8 * letters) - 1;
    const auto after = static_cast<unsigned char>(letters == 8 ? word[8] : bytes >> 8 * letters);
    return ((bytes | detail::smallLetters) & kept) == packed && detail::wordStops[after];
}

} // namespace

bool AsciiScanner::readUsualFacet(float corners[9]) {
    // Seven pieces of at most 79 bytes: each starts while more than 79 bytes are left, as
    // read() takes a piece whole with readInside(), and the loads below stay within the data.
    if (filled - next <= 7 * pieceLimit || endSeen || errorSeen)
        return false;
    const char* piece = buffer.get() + next;
    std::size_t length = 0;
    // Steps to the next piece and tells whether its word is the keyword. A piece whose first 16
    // bytes are white space, or which holds no word, is left to read().
    const auto nextIs = [&](std::uint64_t packed, unsigned letters) {
        piece += length;
        length = pieceWithFeed(piece);
        const auto lead = static_cast<std::size_t>(std::countr_zero(~cSpaceMask16(piece)));
        return lead < 16 && lead < length && isKeywordAt(piece + lead, packed, letters);
    };
    if (!nextIs(detail::packedWord("outer"), 5))
        return false;
    for (int corner = 0; corner < 3; ++corner)
        if (!nextIs(detail::packedWord("vertex"), 6) ||
            parseVertexPiece(piece, length, corners + 3 * corner) != 3)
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
