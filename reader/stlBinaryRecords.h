#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The three corners of the 50-byte record at `bytes` into corners[0..8], exactly as decode()
// leaves vertex1, vertex2 and vertex3.
inline void decodeCorners(const unsigned char* bytes, float* corners);

// Whether the stored normal of the record at `bytes` is (0, 0, 0), compared as floats: -0 is 0,
// NaN is not.
inline bool hasZeroNormal(const unsigned char* bytes) noexcept {
    float normal[3];
    std::memcpy(normal, bytes, sizeof normal);
    znOS::swapLittle(normal, 3);
    return normal[0] == 0 && normal[1] == 0 && normal[2] == 0;
}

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

#if defined(__SSE2__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
// decode()'s orientation test on packed doubles, two axes to an instruction, with its
// operations in its order, so that d is bit for bit the same (the SSE2 baseline has no fused
// multiply-add). The record loop takes fewer instructions than with the scalar test, and an
// unmerged binary import less time.
inline void decodeCorners(const unsigned char* bytes, float* corners) {
    const auto at = [bytes](std::size_t offset) {
        return _mm_loadu_ps(reinterpret_cast<const float*>(bytes + offset));
    };
    const __m128 n = at(0);   // n0 n1 n2 .
    const __m128 v1 = at(12); // x y z .
    const __m128 v2 = at(24); // x y z .
    const __m128 v3 = at(32); // . x y z: the record ends at byte 50, so no load reaches past it
    const __m128d n01 = _mm_cvtps_pd(n), n2 = _mm_cvtps_pd(_mm_movehl_ps(n, n));
    const __m128d p1xy = _mm_cvtps_pd(v1), p1z = _mm_cvtps_pd(_mm_movehl_ps(v1, v1));
    const __m128d p2xy = _mm_cvtps_pd(v2), p2z = _mm_cvtps_pd(_mm_movehl_ps(v2, v2));
    const __m128d p3xy = _mm_cvtps_pd(_mm_shuffle_ps(v3, v3, _MM_SHUFFLE(3, 3, 2, 1)));
    const __m128d p3z = _mm_cvtps_pd(_mm_shuffle_ps(v3, v3, _MM_SHUFFLE(3, 3, 3, 3)));
    // a = vertex1 - vertex2, c = vertex3 - vertex2
    const __m128d axy = _mm_sub_pd(p1xy, p2xy), az = _mm_sub_pd(p1z, p2z);
    const __m128d cxy = _mm_sub_pd(p3xy, p2xy), cz = _mm_sub_pd(p3z, p2z);
    // (r.x, r.y) = (a.y c.z - a.z c.y, a.z c.x - a.x c.z); r.z = a.x c.y - a.y c.x
    const __m128d rxy =
        _mm_sub_pd(_mm_mul_pd(_mm_shuffle_pd(axy, az, 1), _mm_shuffle_pd(cz, cxy, 0)),
                   _mm_mul_pd(_mm_shuffle_pd(az, axy, 0), _mm_shuffle_pd(cxy, cz, 1)));
    const __m128d crossed = _mm_mul_pd(axy, _mm_shuffle_pd(cxy, cxy, 1)); // a.x c.y, a.y c.x
    const __m128d rz = _mm_sub_sd(crossed, _mm_unpackhi_pd(crossed, crossed));
    // d = (n1 r.y + n0 r.x) + n2 r.z
    const __m128d products = _mm_mul_pd(n01, rxy);
    const __m128d d =
        _mm_add_sd(_mm_add_sd(_mm_unpackhi_pd(products, products), products), _mm_mul_sd(n2, rz));
    // An ordered comparison: NaN is not below zero, as for the scalar `d < 0`.
    if (_mm_movemask_pd(_mm_cmplt_sd(d, _mm_setzero_pd())) & 1) {
        std::memcpy(corners, bytes + 24, 3 * sizeof(float));
        std::memcpy(corners + 3, bytes + 12, 3 * sizeof(float));
        std::memcpy(corners + 6, bytes + 36, 3 * sizeof(float));
    } else {
        std::memcpy(corners, bytes + 12, 9 * sizeof(float));
    }
}
#else
inline void decodeCorners(const unsigned char* bytes, float* corners) {
    stlBinaryFacet facet;
    facet.decode(bytes);
    std::memcpy(corners, facet.vertex1, sizeof facet.vertex1);
    std::memcpy(corners + 3, facet.vertex2, sizeof facet.vertex2);
    std::memcpy(corners + 6, facet.vertex3, sizeof facet.vertex3);
}
#endif

} // namespace znTranslatorStl
