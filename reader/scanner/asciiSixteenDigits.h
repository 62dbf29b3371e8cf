#pragma once

// The digits of a decimal number with a point, up to 15 of them, turned into one integer at
// once, with no branch on how many there are before or after the point. SSE2 where the target
// has it, a plain loop elsewhere; the 16 bytes at `digits` must be readable.

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace znTranslatorStl {

// The `total` digits (at most 15) at `digits` as one integer, skipping the byte after the first
// `whole` of them (the point), times 10^(16 - total): the digits left-aligned in 16 places.
// The factor leaves the value exact as a double (it is m * 5^k * 2^k with m * 5^k below
// 2^total * 5^16 < 2^53), so a caller scales it by 10^(whole - 16) instead of 10^-fraction.
#if defined(__SSE2__)

namespace sixteenDetail {
// Sixteen set bytes, then sixteen clear: the 16 bytes at 16 - n have their first n set.
alignas(32) inline constexpr unsigned char firstBytes[32] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
inline __m128i firstBytesMask(unsigned n) noexcept {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(firstBytes + 16 - n));
}
} // namespace sixteenDetail

inline std::uint64_t leftAlignedDigits(const char* digits, unsigned whole,
                                       unsigned total) noexcept {
    using namespace sixteenDetail;
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(digits));
    // The whole digits stay; the fraction digits move one place down over the point. The masks
    // are loads from one table rather than a byte broadcast and compare each, which takes fewer
    // instructions.
    const __m128i before = firstBytesMask(whole);
    const __m128i joined = _mm_or_si128(_mm_and_si128(before, bytes),
                                        _mm_andnot_si128(before, _mm_srli_si128(bytes, 1)));
    const __m128i kept = firstBytesMask(total);
    const __m128i values = _mm_and_si128(_mm_sub_epi8(joined, _mm_set1_epi8('0')), kept);
    // Pairs, fours and eights of digits by multiply-adds of 16-bit lanes.
    const __m128i zero = _mm_setzero_si128();
    const __m128i tens = _mm_setr_epi16(10, 1, 10, 1, 10, 1, 10, 1);
    const __m128i pairs = _mm_packs_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(values, zero), tens),
                                          _mm_madd_epi16(_mm_unpackhi_epi8(values, zero), tens));
    const __m128i fours = _mm_madd_epi16(pairs, _mm_setr_epi16(100, 1, 100, 1, 100, 1, 100, 1));
    const __m128i eights = _mm_madd_epi16(_mm_packs_epi32(fours, fours),
                                          _mm_setr_epi16(10000, 1, 10000, 1, 10000, 1, 10000, 1));
    const auto both = static_cast<std::uint64_t>(_mm_cvtsi128_si64(eights));
    return (both & 0xFFFFFFFF) * 100000000 + (both >> 32);
}

#else

inline std::uint64_t leftAlignedDigits(const char* digits, unsigned whole,
                                       unsigned total) noexcept {
    std::uint64_t value = 0;
    for (unsigned place = 0; place < 16; ++place) {
        const unsigned digit =
            place < total ? static_cast<unsigned>(digits[place < whole ? place : place + 1] - '0')
                          : 0;
        value = value * 10 + digit;
    }
    return value;
}

#endif

} // namespace znTranslatorStl
