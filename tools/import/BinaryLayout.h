#pragma once

// The fixed sizes of the binary STL layout, for the words the tool gives a file that is not the
// size its facet count needs.

namespace stlio::binaryLayout {

constexpr long long titleBytes = 80;              // the title that opens a binary file
constexpr long long headerBytes = titleBytes + 4; // and the 32-bit facet count after it
constexpr long long recordBytes = 12 * 4 + 2;     // normal and corners as floats, and a word

} // namespace stlio::binaryLayout
