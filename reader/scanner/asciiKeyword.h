#pragma once

// The keywords of an ASCII STL solid, and how the first word of a line is matched against them.

#include <array>
#include <cstddef>
#include <cstdint>

#include "asciiDigits.h"
#include "asciiText.h"

namespace znTranslatorStl {

// A word matches a keyword when the whole word equals it, ASCII letters compared without regard
// to case; `other` for any other word.
enum class AsciiKeyword : unsigned char {
    other,
    solid,
    facet,
    outer,
    vertex,
    endloop,
    endfacet,
    endsolid
};

// What the reader's counting pass finds: how many reads (line pieces, and the read that meets
// the end) leave "vertex" and "facet" as the current word.
struct KeywordReads {
    std::int64_t vertices = 0;
    std::int64_t facets = 0;
};

namespace detail {

// Setting bit 5 of each byte makes ASCII capitals small letters and nothing else a small letter
// (see classifyEightBytes): the keywords' letters compared without regard to case.
constexpr std::uint64_t smallLetters = 0x2020202020202020ull;

// 1 for the bytes that end a word: a zero byte and "C" white space.
constexpr auto wordStops = [] {
    std::array<unsigned char, 256> stops{};
    for (int c = 0; c < 256; ++c)
        stops[c] = c == 0 || isCSpace(static_cast<char>(c));
    return stops;
}();

// Up to eight bytes of a word, first byte lowest, so that a keyword is one integer.
constexpr std::uint64_t packedWord(const char* text) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < 8 && text[i]; ++i)
        value |= std::uint64_t{static_cast<unsigned char>(text[i])} << (8 * i);
    return value;
}

// The keywords by the top three bits of their packed form times this multiplier: one slot
// each, found by search; slot 2 is free.
constexpr std::uint64_t keywordHash = 0x4efbc8d60b21fbadull;
struct KeywordSlot {
    std::uint64_t packed;
    AsciiKeyword keyword;
};
constexpr KeywordSlot keywordSlots[8] = {{packedWord("facet"), AsciiKeyword::facet},
                                         {packedWord("endfacet"), AsciiKeyword::endfacet},
                                         {0, AsciiKeyword::other},
                                         {packedWord("vertex"), AsciiKeyword::vertex},
                                         {packedWord("solid"), AsciiKeyword::solid},
                                         {packedWord("outer"), AsciiKeyword::outer},
                                         {packedWord("endloop"), AsciiKeyword::endloop},
                                         {packedWord("endsolid"), AsciiKeyword::endsolid}};

constexpr unsigned keywordSlot(std::uint64_t packed) {
    return static_cast<unsigned>((packed * keywordHash) >> 61);
}
static_assert([] {
    for (unsigned s = 0; s < 8; ++s)
        if (keywordSlots[s].packed != 0 && keywordSlot(keywordSlots[s].packed) != s)
            return false;
    return true;
}());

} // namespace detail

// The keyword of the word of `length` (at least 1) bytes at `word`; reads 8 bytes there
// whatever the length. Setting bit 5 of a byte maps ASCII capitals to small letters and nothing
// else onto a small letter, so comparing with an all-small keyword ignores case for ASCII
// letters only. No branch on the word: the keywords of a file's lines change line by line.
inline AsciiKeyword classifyEightBytes(const char* word, std::size_t length) noexcept {
    std::uint64_t bytes = loadEight(word);
    const unsigned kept = length < 8 ? static_cast<unsigned>(length) : 8u;
    const unsigned unused = 8 * (8 - kept);
    bytes = (bytes << unused >> unused) | (detail::smallLetters >> unused);
    const detail::KeywordSlot& slot = detail::keywordSlots[detail::keywordSlot(bytes)];
    // A word longer than 8 bytes is no keyword, whatever its first 8 are.
    return slot.packed == bytes && length <= 8 ? slot.keyword : AsciiKeyword::other;
}

// Whether the word at `word` is the keyword `packed` of `letters` (1 to 8) small letters: those
// letters in either case, then a byte that ends a word. Such a word is the one a first-word
// scan finds and classifyEightBytes() names by that keyword. Reads 9 bytes at `word`.
inline bool isKeywordAt(const char* word, std::uint64_t packed, unsigned letters) noexcept {
    const std::uint64_t bytes = loadEight(word);
    const std::uint64_t kept =
        letters == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << 8 * letters) - 1;
    const auto after = static_cast<unsigned char>(letters == 8 ? word[8] : bytes >> 8 * letters);
    return ((bytes | detail::smallLetters) & kept) == packed && detail::wordStops[after];
}

} // namespace znTranslatorStl
