#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include <znBase/ByteOrder.h>
#include <znBase/Vector.h>

#include "stlFormat.h"

namespace znTranslatorStl {

// The lead block of a binary STL file: the title and the facet count, in file order.
struct stlBinaryHeader {
    static constexpr std::size_t fileSize = stlFormat::headerSize;

    // Reads the 84 bytes in one item; false when they cannot be read whole. Converts the count
    // to host order.
    bool read(std::FILE* file);
    int getNumFacets() const { return numFacets; }

    char title[stlFormat::titleSize];
    std::int32_t numFacets;
};

// One 50-byte facet record: the stored normal, the three corners and the attribute word.
struct stlBinaryFacet {
    static constexpr std::size_t fileSize = stlFormat::facetSize;

    // Takes the record from its 50 file bytes, converts the floats to host order, then exchanges
    // vertex1 and vertex2 when the corners run counterclockwise about the stored normal, so that
    // every stored triangle runs clockwise about it.
    void decode(const unsigned char* bytes);

    float normal[3];
    float vertex1[3];
    float vertex2[3];
    float vertex3[3];
    std::uint16_t attribute; // read and ignored, left in file byte order
};

// The records are read straight into memory, so their fields must lie at the file offsets.
static_assert(sizeof(stlBinaryHeader) == stlBinaryHeader::fileSize);
static_assert(offsetof(stlBinaryHeader, numFacets) == stlFormat::titleSize);
static_assert(offsetof(stlBinaryFacet, vertex1) == 12);
static_assert(offsetof(stlBinaryFacet, vertex3) == 36);
static_assert(offsetof(stlBinaryFacet, attribute) == 48);
static_assert(sizeof(stlBinaryFacet) >= stlBinaryFacet::fileSize);

// Inline, so that the binary reader's loop over a buffer of records is compiled as one piece.
inline void stlBinaryFacet::decode(const unsigned char* bytes) {
    std::memcpy(this, bytes, fileSize);
    znOS::swapLittle(normal, 3);
    znOS::swapLittle(vertex1, 3);
    znOS::swapLittle(vertex2, 3);
    znOS::swapLittle(vertex3, 3);

    // r is the opposite of the right-hand normal of the corners as stored, so d < 0 means they
    // run counterclockwise about the stored normal. A zero normal, no area or NaN keeps them.
    const auto asVector = [](const float p[3]) { return znLinear::Vector{p[0], p[1], p[2]}; };
    const znLinear::Vector p2 = asVector(vertex2);
    const znLinear::Vector a = asVector(vertex1) - p2;
    const znLinear::Vector c = asVector(vertex3) - p2;
    const znLinear::Vector r = znLinear::cross(a, c);
    const double d = (normal[1] * r.y + normal[0] * r.x) + normal[2] * r.z;
    if (d < 0) {
        for (int k = 0; k < 3; ++k)
            std::swap(vertex1[k], vertex2[k]);
    }
}

} // namespace znTranslatorStl
