#include "asciiVertex.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <system_error>

#include <fast_float/fast_float.h>

#include "asciiBytes.h"
#include "asciiDigits.h"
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

// Powers of ten 10^-8 to 10^10 as doubles (rounded for the negative ones).
constexpr double powersOfTen[] = {1e-8, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1e0, 1e1,
                                  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10};
constexpr int lowestScale = -8, highestScale = 10;

// m * 10^s as the correctly rounded float, for m <= 2^24 and s from -10 to 10; false otherwise.
// From -8 on, one double multiplication: the double product is within 2^-52 of the exact value,
// relative, while the exact value lies at least 2^-51.5 away from any midpoint between two
// floats other than itself (for s < 0 the distance is at least 1 / (10^8 * 2^25) relative, for
// s >= 0 it is a whole multiple of 2^min(s, e) for a midpoint M * 2^e), so rounding the double
// to float rounds the exact value. Below, one float division of exact operands (10^10 is
// 5^10 * 2^10 with 5^10 < 2^24, so exact in float), rounded once.
inline bool scaledFloat(std::uint64_t mantissa, int scale, float& value) {
    if (mantissa > (std::uint64_t{1} << 24) || scale < lowestScale - 2 || scale > highestScale)
        return false;
    if (scale >= lowestScale)
        value =
            static_cast<float>(static_cast<double>(mantissa) * powersOfTen[scale - lowestScale]);
    else
        value = static_cast<float>(mantissa) / (scale == lowestScale - 1 ? 1e9f : 1e10f);
    return true;
}

// A number as printf's %e writes it, d.dddddde+dd, followed by white space, a zero byte or the
// end of the piece: checked and converted at fixed offsets, with no loop whose length a branch
// would have to guess. Returns the end of the number, or null. Reads 13 bytes at `at`.
inline const char* parsePrintfE(const char* at, const char* end, float& value) {
    if (end - at < 12)
        return nullptr;
    const std::uint64_t six = loadEight(at + 2);
    // The tests whose outcome changes from number to number (the exponent's sign, what follows
    // the number) are made without a branch.
    const unsigned signedExponent = unsigned{at[9] == '-'} | unsigned{at[9] == '+'};
    const unsigned ends =
        unsigned{end - at == 12} | unsigned{isCSpace(at[12])} | unsigned{at[12] == '\0'};
    const bool shaped = isCDigit(at[0]) && at[1] == '.' && leadingDigits(six) >= 6 &&
                        (at[8] | 0x20) == 'e' && isCDigit(at[10]) && isCDigit(at[11]) &&
                        (signedExponent & ends) != 0;
    if (!shaped)
        return nullptr;
    const std::uint64_t mantissa =
        static_cast<std::uint64_t>(at[0] - '0') * 1000000 + digitsValue(six, 6);
    const int exponent = (at[10] - '0') * 10 + (at[11] - '0');
    const int scale = (at[9] == '-' ? -exponent : exponent) - 6;
    return scaledFloat(mantissa, scale, value) ? at + 12 : nullptr;
}

// Any other plain decimal number: digits, an optional point and digits, an optional exponent
// with digits, at most 19 digits in all. Returns the end of the number, or null when it is not
// of that kind or its value is not one scaledFloat() gives (the bytes %f gathers for it are then
// still to be found).
const char* parseDecimal(const char* at, const char* end, float& value) {
    std::uint64_t mantissa = 0;
    int digits = 0, scale = 0;
    while (at < end && isCDigit(*at)) {
        mantissa = mantissa * 10 + static_cast<unsigned>(*at - '0');
        ++digits;
        ++at;
    }
    if (at < end && *at == '.') {
        ++at;
        while (at < end && isCDigit(*at)) {
            mantissa = mantissa * 10 + static_cast<unsigned>(*at - '0');
            ++digits;
            --scale;
            ++at;
        }
    }
    if (digits == 0 || digits > 19)
        return nullptr;
    if (at < end && (*at | 0x20) == 'e') {
        ++at;
        const bool negative = at < end && *at == '-';
        at += int{negative} + int{at < end && *at == '+'};
        const char* exponentDigits = at;
        int exponent = 0;
        while (at < end && isCDigit(*at) && exponent < 10000) {
            exponent = exponent * 10 + (*at - '0');
            ++at;
        }
        if (at == exponentDigits || (at < end && isCDigit(*at)))
            return nullptr; // no digit (%f swallows the letter), or a very long exponent
        scale += negative ? -exponent : exponent;
    }
    if (at < end && (*at | 0x20) == 'x')
        return nullptr; // "0x": hexadecimal
    return scaledFloat(mantissa, scale, value) ? at : nullptr;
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
    at = skipWord(at, end);

    for (int k = 0; k < 3; ++k) {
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
