#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace znTranslatorStl {

// The lead block of a binary STL file: the title and the facet count, in file order.
struct stlBinaryHeader {
    static constexpr std::size_t fileSize = 84;

    // Reads the 84 bytes in one item; false when they cannot be read whole. Converts the count
    // to host order.
    bool read(std::FILE* file);
    int getNumFacets() const { return numFacets; }

    char title[80];
    std::int32_t numFacets;
};

// One 50-byte facet record: the stored normal, the three corners and the attribute word.
struct stlBinaryFacet {
    static constexpr std::size_t fileSize = 50;

    // Reads one record; false when it cannot be read whole. Converts the floats to host order,
    // then exchanges vertex1 and vertex2 when the corners run counterclockwise about the stored
    // normal, so that every stored triangle runs clockwise about it.
    bool read(std::FILE* file);

    float normal[3];
    float vertex1[3];
    float vertex2[3];
    float vertex3[3];
    std::uint16_t attribute; // read and ignored, left in file byte order
};

// The records are read straight into memory, so their fields must lie at the file offsets.
static_assert(sizeof(stlBinaryHeader) == stlBinaryHeader::fileSize);
static_assert(offsetof(stlBinaryHeader, numFacets) == 80);
static_assert(offsetof(stlBinaryFacet, vertex1) == 12);
static_assert(offsetof(stlBinaryFacet, vertex3) == 36);
static_assert(offsetof(stlBinaryFacet, attribute) == 48);
static_assert(sizeof(stlBinaryFacet) >= stlBinaryFacet::fileSize);

} // namespace znTranslatorStl
