/*
 * Looks up a character's hand-drawn shape and hands it back as seven bytes, one for each pixel row
 * from the top. The shapes are written as strings of dots and hashes, which row() packs into bits.
 * drawText() walks those bytes, testing bit 4 down to bit 0 for the columns from left to right, so
 * the packing order here and the test there must change together. The table is constant, so
 * lookups share no changing state.
 */
#include "BitmapFont.h"

#include <array>

namespace stlio::detail {

namespace {

// The rows run from the top down. An entry given fewer than seven would still compile, its missing
// bottom rows being zero and so blank.
struct Glyph {
    char c;
    std::array<std::uint8_t, glyphHeight> rows;
};

// Each row written as its five pixels, left to right.
constexpr std::uint8_t row(const char (&pixels)[6]) {
    // The parameter's size of 6 is five pixels and the terminating null, so a literal of any other
    // length does not compile.
    std::uint8_t bits = 0;
    // Shifting before adding puts the leftmost pixel in the highest bit: "#..##" goes 1, 2, 4, 9,
    // 19. Any character but '#' counts as clear.
    for (int i = 0; i < glyphWidth; ++i)
        bits = static_cast<std::uint8_t>(bits << 1 | (pixels[i] == '#'));
    return bits;
}

// clang-format off
constexpr Glyph glyphs[] = {
    {'a', {row("....."), row("....."), row(".###."), row("....#"), row(".####"), row("#...#"), row(".####")}},
    {'b', {row("#...."), row("#...."), row("####."), row("#...#"), row("#...#"), row("#...#"), row("####.")}},
    {'c', {row("....."), row("....."), row(".###."), row("#...."), row("#...."), row("#...#"), row(".###.")}},
    {'d', {row("....#"), row("....#"), row(".####"), row("#...#"), row("#...#"), row("#...#"), row(".####")}},
    {'e', {row("....."), row("....."), row(".###."), row("#...#"), row("#####"), row("#...."), row(".###.")}},
    {'f', {row("..##."), row(".#..#"), row(".#..."), row("###.."), row(".#..."), row(".#..."), row(".#...")}},
    {'g', {row("....."), row(".####"), row("#...#"), row("#...#"), row(".####"), row("....#"), row(".###.")}},
    {'h', {row("#...."), row("#...."), row("#.##."), row("##..#"), row("#...#"), row("#...#"), row("#...#")}},
    {'i', {row("..#.."), row("....."), row(".##.."), row("..#.."), row("..#.."), row("..#.."), row(".###.")}},
    {'l', {row(".##.."), row("..#.."), row("..#.."), row("..#.."), row("..#.."), row("..#.."), row(".###.")}},
    {'m', {row("....."), row("....."), row("##.#."), row("#.#.#"), row("#.#.#"), row("#...#"), row("#...#")}},
    {'n', {row("....."), row("....."), row("#.##."), row("##..#"), row("#...#"), row("#...#"), row("#...#")}},
    {'o', {row("....."), row("....."), row(".###."), row("#...#"), row("#...#"), row("#...#"), row(".###.")}},
    {'p', {row("....."), row("....."), row("####."), row("#...#"), row("####."), row("#...."), row("#....")}},
    {'r', {row("....."), row("....."), row("#.##."), row("##..#"), row("#...."), row("#...."), row("#....")}},
    {'s', {row("....."), row("....."), row(".####"), row("#...."), row(".###."), row("....#"), row("####.")}},
    {'t', {row(".#..."), row(".#..."), row("###.."), row(".#..."), row(".#..."), row(".#..#"), row("..##.")}},
    {'u', {row("....."), row("....."), row("#...#"), row("#...#"), row("#...#"), row("#..##"), row(".##.#")}},
    {'v', {row("....."), row("....."), row("#...#"), row("#...#"), row("#...#"), row(".#.#."), row("..#..")}},
    {'w', {row("....."), row("....."), row("#...#"), row("#...#"), row("#.#.#"), row("#.#.#"), row(".#.#.")}},
    {'y', {row("....."), row("....."), row("#...#"), row("#...#"), row(".####"), row("....#"), row(".###.")}},
    {'0', {row(".###."), row("#...#"), row("#..##"), row("#.#.#"), row("##..#"), row("#...#"), row(".###.")}},
    {'1', {row("..#.."), row(".##.."), row("..#.."), row("..#.."), row("..#.."), row("..#.."), row(".###.")}},
    {'2', {row(".###."), row("#...#"), row("....#"), row("...#."), row("..#.."), row(".#..."), row("#####")}},
    {'3', {row("#####"), row("...#."), row("..#.."), row("...#."), row("....#"), row("#...#"), row(".###.")}},
    {'+', {row("....."), row("..#.."), row("..#.."), row("#####"), row("..#.."), row("..#.."), row(".....")}},
    {'-', {row("....."), row("....."), row("....."), row("#####"), row("....."), row("....."), row(".....")}},
};
// clang-format on

constexpr std::array<std::uint8_t, glyphHeight> blank{};

} // namespace

// The pointer is never null and leads to glyphHeight bytes of static storage, which callers
// neither free nor outlive.
const std::uint8_t* glyphOf(char c) noexcept {
    for (const Glyph& glyph : glyphs)
        if (glyph.c == c)
            return glyph.rows.data();
    // The space in "open edge" ends here: drawText() reads seven empty rows and still advances.
    return blank.data();
}

} // namespace stlio::detail
