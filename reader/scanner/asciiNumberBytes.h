#pragma once

// The sixteen bytes before a number, classified at once: which are white space, minus signs,
// digits, points and zero bytes. Bit i of a mask stands
// for byte i. SSE2 where the target has it, a plain loop elsewhere; 16 bytes must be readable.

#include "asciiBytes.h"
#include "asciiText.h"

namespace znTranslatorStl {

struct NumberBytes {
    unsigned spaces, minuses, digits, points, zeros;
};

#if defined(__SSE2__)

inline NumberBytes numberBytes(const char* p) noexcept {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i fromZero = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
    const __m128i digits = _mm_cmpeq_epi8(_mm_min_epu8(fromZero, _mm_set1_epi8(9)), fromZero);
    const __m128i points = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('.'));
    const auto mask = [](__m128i flags) { return static_cast<unsigned>(_mm_movemask_epi8(flags)); };
    return {mask(cSpaceBytes(bytes)), mask(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('-'))), mask(digits),
            mask(points), mask(_mm_cmpeq_epi8(bytes, _mm_setzero_si128()))};
}

#else

inline NumberBytes numberBytes(const char* p) noexcept {
    NumberBytes masks{0, 0, 0, 0, 0};
    for (unsigned i = 0; i < 16; ++i) {
        masks.spaces |= unsigned{isCSpace(p[i])} << i;
        masks.minuses |= unsigned{p[i] == '-'} << i;
        masks.digits |= unsigned{isCDigit(p[i])} << i;
        masks.points |= unsigned{p[i] == '.'} << i;
        masks.zeros |= unsigned{p[i] == '\0'} << i;
    }
    return masks;
}

#endif

} // namespace znTranslatorStl
