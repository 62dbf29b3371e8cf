#pragma once

// A tiny font of 5 by 7 pixel glyphs for the picture's legend: lower-case letters, digits and a
// few signs, each drawn by hand, so that the legend needs no font on the machine.

#include <cstdint>
#include <string_view>

namespace stlio::detail {

inline constexpr int glyphWidth = 5;
inline constexpr int glyphHeight = 7;
inline constexpr int glyphAdvance = 6; // the glyph and a column between glyphs

// The glyph of `c`: row r (0 at the top) in bits 4 (left) to 0 (right) of entry r. A
// character the font lacks is blank.
const std::uint8_t* glyphOf(char c) noexcept;

// The width of `text` in pixels at `scale` pixels a glyph pixel.
inline int textWidth(std::string_view text, int scale) noexcept {
    return text.empty() ? 0 : static_cast<int>(text.size()) * glyphAdvance * scale - scale;
}

} // namespace stlio::detail
