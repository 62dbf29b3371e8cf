#pragma once

// The fixed sizes of the binary STL layout. The opening step tells binary from ASCII by them,
// the binary reader reads by them, and the stlio tool reports a file's expected size with them.

#include <cstddef>

namespace znTranslatorStl::stlFormat {

// The title that opens a binary file.
constexpr std::size_t titleSize = 80;
// The title and the little-endian 32-bit facet count after it.
constexpr std::size_t headerSize = titleSize + 4;
// One facet record: normal and three corners as 12 floats, then a 16-bit attribute word.
constexpr std::size_t facetSize = 12 * 4 + 2;

static_assert(headerSize == 84 && facetSize == 50);

} // namespace znTranslatorStl::stlFormat
