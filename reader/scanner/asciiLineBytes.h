#pragma once

// The bytes of a vertex line after its word, classified once for all three numbers: which are
// white space and digits (the few other bytes a number holds are looked at where the runs put
// them). Bit i of a mask stands for byte i; the bytes at and after the end of the text count as
// white space and as nothing else. SSE2 where the target has it, a plain loop elsewhere. At most
// lineBytesLimit bytes; the 16 bytes after the end of the text must be readable (their content does
// not matter).

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "asciiBytes.h"
#include "asciiText.h"

namespace znTranslatorStl {

// Three 16-byte loads: a vertex line's numbers as %e, %f and %.9g write them take 25 to 45.
constexpr std::size_t lineBytesLimit = 48;

struct LineBytes {
    std::uint64_t spaces, digits;
};

#if defined(__SSE2__)

inline LineBytes lineBytes(const char* at, std::size_t length) noexcept {
    LineBytes masks{0, 0};
    const auto mask = [](__m128i flags) {
        return std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(flags))};
    };
    for (unsigned k = 0; k < 3; ++k) {
        // A load that would start past the end starts at the end: its bytes are all masked off
        // below, and it stays within the readable bytes without a branch on the line's length.
        const std::size_t offset = std::min<std::size_t>(16 * k, length);
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + offset));
        // Each range by one signed compare: adding 0x80 - low moves low..high to the bottom of the
        // signed bytes, which takes fewer instructions than testing the range's two ends.
        const __m128i digits =
            _mm_cmplt_epi8(_mm_add_epi8(bytes, _mm_set1_epi8(static_cast<char>(0x80 - '0'))),
                           _mm_set1_epi8(-128 + 10));
        const __m128i controls =
            _mm_cmplt_epi8(_mm_add_epi8(bytes, _mm_set1_epi8(static_cast<char>(0x80 - '\t'))),
                           _mm_set1_epi8(-128 + 5));
        const __m128i spaces = _mm_or_si128(controls, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')));
        masks.spaces |= mask(spaces) << (16 * k);
        masks.digits |= mask(digits) << (16 * k);
    }
    const std::uint64_t inside = (std::uint64_t{1} << length) - 1;
    return {masks.spaces | ~inside, masks.digits & inside};
}

#else

inline LineBytes lineBytes(const char* at, std::size_t length) noexcept {
    LineBytes masks{~((std::uint64_t{1} << length) - 1), 0};
    for (std::size_t i = 0; i < length; ++i) {
        masks.spaces |= std::uint64_t{isCSpace(at[i])} << i;
        masks.digits |= std::uint64_t{isCDigit(at[i])} << i;
    }
    return masks;
}

#endif

} // namespace znTranslatorStl
