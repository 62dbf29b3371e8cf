#pragma once

// Sixteen bytes at a time: which of them are line feeds, "C" white space, or white space or a
// zero byte. Bit i of a mask stands for byte i. SSE2 where the target has it, plain loops
// elsewhere; the caller guarantees that 16 bytes (64 for lineFeedMask64) are readable.

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "asciiText.h"

namespace znTranslatorStl {

#if defined(__SSE2__)

inline unsigned lineFeedMask16(const char* p) noexcept {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))));
}

// Space, or \t \n \v \f \r (bytes 9 to 13).
inline __m128i cSpaceBytes(__m128i bytes) noexcept {
    const __m128i fromTab = _mm_sub_epi8(bytes, _mm_set1_epi8('\t'));
    const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(fromTab, _mm_set1_epi8(4)), fromTab);
    return _mm_or_si128(control, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')));
}

inline unsigned cSpaceMask16(const char* p) noexcept {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return static_cast<unsigned>(_mm_movemask_epi8(cSpaceBytes(bytes)));
}

inline unsigned cSpaceOrZeroMask16(const char* p) noexcept {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i zero = _mm_cmpeq_epi8(bytes, _mm_setzero_si128());
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(cSpaceBytes(bytes), zero)));
}

#else

inline unsigned lineFeedMask16(const char* p) noexcept {
    unsigned mask = 0;
    for (unsigned i = 0; i < 16; ++i)
        mask |= unsigned{p[i] == '\n'} << i;
    return mask;
}

inline unsigned cSpaceMask16(const char* p) noexcept {
    unsigned mask = 0;
    for (unsigned i = 0; i < 16; ++i)
        mask |= unsigned{isCSpace(p[i])} << i;
    return mask;
}

inline unsigned cSpaceOrZeroMask16(const char* p) noexcept {
    unsigned mask = 0;
    for (unsigned i = 0; i < 16; ++i)
        mask |= unsigned{isCSpace(p[i]) || p[i] == '\0'} << i;
    return mask;
}

#endif

inline std::uint64_t lineFeedMask64(const char* p) noexcept {
    return std::uint64_t{lineFeedMask16(p)} | std::uint64_t{lineFeedMask16(p + 16)} << 16 |
           std::uint64_t{lineFeedMask16(p + 32)} << 32 |
           std::uint64_t{lineFeedMask16(p + 48)} << 48;
}

} // namespace znTranslatorStl
