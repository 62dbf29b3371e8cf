#include "asciiVertex.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <system_error>

#include <fast_float/fast_float.h>

#include "asciiBytes.h"
#include "asciiNumber.h"
#include "asciiText.h"

namespace znTranslatorStl {

namespace {

// The reference itself, on a zero-terminated copy of the line.
int parseWithScanf(const char* piece, std::size_t length, float xyz[3]) {
    char line[80];
    const std::size_t size = ::strnlen(piece, std::min(length, sizeof line - 1));
    std::memcpy(line, piece, size);
    line[size] = '\0';
    return std::sscanf(line, " %*s %f %f %f", &xyz[0], &xyz[1], &xyz[2]);
}

// The first byte at or after `at` that is not C white space, or `end`.
inline const char* skipSpace(const char* at, const char* end) {
    while (at < end) {
        const unsigned others = ~cSpaceMask16(at) & 0xFFFFu;
        if (others)
            return std::min(end, at + std::countr_zero(others));
        at += 16;
    }
    return end;
}

// The first byte at or after `at` that is C white space or zero, or `end`.
inline const char* skipWord(const char* at, const char* end) {
    while (at < end) {
        const unsigned stops = cSpaceOrZeroMask16(at);
        if (stops)
            return std::min(end, at + std::countr_zero(stops));
        at += 16;
    }
    return end;
}

} // namespace

int parseVertexPiece(const char* piece, std::size_t length, float xyz[3]) {
    const char* const end = piece + length;
    // " %*s": the first word.
    const char* at = skipSpace(piece, end);
    if (at == end || *at == '\0')
        return -1;
    return parseVertexNumbers(piece, length, skipWord(at, end), xyz);
}

int parseVertexNumbers(const char* piece, std::size_t length, const char* at, float xyz[3]) {
    const char* const end = piece + length;
    // Lines hold one form: after a number in the %e form the short decimal is not tried first.
    bool shortFirst = true;
    for (int k = 0; k < 3; ++k) {
        // The usual number first: from the white space on, in one step.
        if (shortFirst)
            if (const char* const numberEnd = parseSpacedDecimal(at, end, xyz[k])) {
                at = numberEnd;
                continue;
            }
        while (at < end && isCSpace(*at))
            ++at;
        if (at == end || *at == '\0')
            return k == 0 ? -1 : k; // the text ended: an input failure
        // Signs vary from number to number: no branch on them.
        const bool negative = *at == '-';
        at += int{negative} + int{*at == '+'};
        // A plain decimal number starts with a digit or a point. Anything else (inf, nan, a
        // second sign, junk) is for the reference to judge.
        if (at == end || !(isCDigit(*at) || *at == '.'))
            return parseWithScanf(piece, length, xyz);
        float value;
        const char* numberEnd = parsePrintfE(at, end, value);
        shortFirst = numberEnd == nullptr;
        if (!numberEnd)
            numberEnd = parseDecimal(at, end, value);
        if (!numberEnd) {
            const fast_float::from_chars_result parsed = fast_float::from_chars(at, end, value);
            // %f gathers the same bytes as this conversion, except that it also swallows an
            // exponent letter (and sign) with no digit after it, and reads "0x" as hexadecimal:
            // both stop the conversion right at that letter.
            if (parsed.ec != std::errc() ||
                (parsed.ptr < end && ((*parsed.ptr | 0x20) == 'e' || (*parsed.ptr | 0x20) == 'x')))
                return parseWithScanf(piece, length, xyz);
            numberEnd = parsed.ptr;
        }
        xyz[k] = std::bit_cast<float>(std::bit_cast<std::uint32_t>(value) ^
                                      (std::uint32_t{negative} << 31));
        at = numberEnd;
    }
    return 3;
}

} // namespace znTranslatorStl
