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
#include "asciiLineBytes.h"
#include "asciiNumber.h"
#include "asciiSixteenDigits.h"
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

// One number field of a vertex line, from `first` to the white space at `stop`: an optional minus,
// 1 or more digits, optionally a point and further digits (15 digits in all at most), optionally e
// or E, an optional sign and 1 to 3 digits, as printf's %e, %f and %.9g write numbers (and the
// three exponent digits of %e as some exporters write it, 5.000000e+001). The digit runs come from
// the line's mask, and the bytes between them are read where the runs put them, so no byte is
// classified again. False for any other field and for the rare operands decimalFloat() cannot
// round; the caller then reads the line the general way.
inline bool parseNumberField(const char* at, std::uint64_t digitMask, unsigned first, unsigned stop,
                             float& value) {
    using namespace decimalDetail;
    const unsigned negative = unsigned{at[first] == '-'};
    const unsigned digitsAt = first + negative;
    const char* const digits = at + digitsAt;
    const std::uint64_t digitRun = digitMask >> digitsAt;
    std::uint64_t mantissa;
    int scale;
    // The %e form, d.dddddde+dd or d.dddddde+ddd, by its digit pattern and then three bytes at
    // fixed offsets: the pattern alone sends the other forms on. This branch converts %e numbers
    // clearly faster than the general branch below would, and the test costs %f and %.9g little.
    const unsigned longExponent = (digitRun >> 12) & 1;
    if ((digitRun & 0xFFF) == 0xCFD && stop == digitsAt + 12 + longExponent &&
        (unsigned{digits[1] == '.'} & unsigned{(digits[8] | 0x20) == 'e'} &
         (unsigned{digits[9] == '-'} | unsigned{digits[9] == '+'})) != 0) {
        mantissa = static_cast<std::uint64_t>(digits[0] - '0') * 1000000 +
                   digitsValue(loadEight(digits + 2), 6);
        int exponent = (digits[10] - '0') * 10 + (digits[11] - '0');
        if (longExponent)
            exponent = exponent * 10 + (digits[12] - '0');
        scale = (digits[9] == '-' ? -exponent : exponent) - 6;
        if (!decimalFloat(mantissa, scale, value))
            return false;
    } else {
        const unsigned whole = static_cast<unsigned>(std::countr_zero(~digitRun));
        const unsigned point = unsigned{digits[whole] == '.'};
        const unsigned fractionAt = digitsAt + whole + point;
        // No point: the byte after the whole digits is no digit, so the fraction is empty.
        const unsigned fraction =
            static_cast<unsigned>(std::countr_zero(~(digitMask >> fractionAt)));
        if (whole == 0 || whole + fraction > highestDecimalDigits)
            return false;
        // The digits come left-aligned in 16 places: scaled by 10^(whole - 16), not 10^-fraction.
        scale = static_cast<int>(whole) - 16;
        if (const unsigned after = fractionAt + fraction; after != stop) {
            // An exponent, as %.9g writes it for the smallest and largest numbers.
            const char sign = at[after + 1];
            const unsigned signs = unsigned{sign == '-'} | unsigned{sign == '+'};
            const unsigned exponentAt = after + 1 + signs;
            const unsigned length =
                static_cast<unsigned>(std::countr_zero(~(digitMask >> exponentAt)));
            if ((at[after] | 0x20) != 'e' || length == 0 || length > 3 ||
                exponentAt + length != stop)
                return false;
            int exponent = 0;
            for (unsigned d = 0; d < length; ++d)
                exponent = exponent * 10 + (at[exponentAt + d] - '0');
            scale += sign == '-' ? -exponent : exponent;
            if (scale < lowestDecimalScale || scale > highestDecimalScale)
                return false;
        }
        mantissa = leftAlignedDigits(digits, whole, whole + fraction);
        if (!decimalFloatInRange(mantissa, scale, value))
            return false;
    }
    value = std::bit_cast<float>(std::bit_cast<std::uint32_t>(value) ^ (negative << 31));
    return true;
}

// The three numbers of the `length` bytes at `at` (at most lineBytesLimit), each followed by
// white space or the end of the text, from one classification of those bytes; what follows the
// third is not looked at, as sscanf does not. False for anything else (fewer fields, a zero byte
// before the third number's end, another form), with `xyz` then scratch.
// Faster than converting the fields one by one with fast_float, in every form exporters write.
[[gnu::always_inline]] inline bool parseClassifiedLine(const char* at, std::size_t length,
                                                       float xyz[3]) {
    const LineBytes masks = lineBytes(at, length);
    // The bytes past the end are white space to the masks, so each field ends by bit 48.
    std::uint64_t starts = ~masks.spaces & (masks.spaces << 1 | 1);
    for (int k = 0; k < 3; ++k) {
        if (starts == 0)
            return false;
        const auto first = static_cast<unsigned>(std::countr_zero(starts));
        starts &= starts - 1;
        const unsigned stop =
            first + static_cast<unsigned>(std::countr_zero(masks.spaces >> first));
        if (!parseNumberField(at, masks.digits, first, stop, xyz[k]))
            return false;
    }
    return true;
}

// The numbers one at a time, for the lines parseClassifiedLine() leaves (a number of another
// form, more than 48 bytes after the word, the rare operand decimalFloat() cannot round): each
// by fast_float, anything it does not read as %f would by the reference itself. Out of line, so
// that its stack frame and saved registers are not paid on the usual line.
[[gnu::noinline]] int parseNumbersOneByOne(const char* piece, std::size_t length, const char* at,
                                           float xyz[3]) {
    const char* const end = piece + length;
    for (int k = 0; k < 3; ++k) {
        while (at < end && isCSpace(*at))
            ++at;
        if (at == end || *at == '\0')
            return k == 0 ? -1 : k; // the text ended: an input failure
        const bool negative = *at == '-';
        at += int{negative} + int{*at == '+'};
        // A plain decimal number starts with a digit or a point. Anything else (inf, nan, a
        // second sign, junk) is for the reference to judge.
        if (at == end || !(isCDigit(*at) || *at == '.'))
            return parseWithScanf(piece, length, xyz);
        float value;
        const fast_float::from_chars_result parsed = fast_float::from_chars(at, end, value);
        // %f gathers the same bytes as this conversion, except that it also swallows an exponent
        // letter (and sign) with no digit after it, and reads "0x" as hexadecimal: both stop the
        // conversion right at that letter.
        if (parsed.ec != std::errc() ||
            (parsed.ptr < end && ((*parsed.ptr | 0x20) == 'e' || (*parsed.ptr | 0x20) == 'x')))
            return parseWithScanf(piece, length, xyz);
        xyz[k] = std::bit_cast<float>(std::bit_cast<std::uint32_t>(value) ^
                                      (std::uint32_t{negative} << 31));
        at = parsed.ptr;
    }
    return 3;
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
    if (at < end && static_cast<std::size_t>(end - at) <= lineBytesLimit &&
        parseClassifiedLine(at, static_cast<std::size_t>(end - at), xyz))
        return 3;
    return parseNumbersOneByOne(piece, length, at, xyz);
}

} // namespace znTranslatorStl
