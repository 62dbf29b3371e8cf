#pragma once

// The fast conversions of one plain decimal number, each giving exactly the float strtof gives
// in the "C" locale for the text it accepts. Each takes the text after the sign at `at` (up to
// `end`; parseSpacedDecimal() the text before the white space and the sign), and returns the end of
// the number with its float in `value`, or null when the text is not of its kind; the caller then
// tries the next conversion, ending with fast_float. A form earns a conversion of its own only
// where bench/reader shows it beats fast_float alone.

#include <bit>
#include <cstdint>

#include "asciiDigits.h"
#include "asciiNumberBytes.h"
#include "asciiText.h"

namespace znTranslatorStl {

namespace scaledDetail {
// Powers of ten 10^-8 to 10^10 as doubles (rounded for the negative ones).
constexpr double powersOfTen[] = {1e-8, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1e0, 1e1,
                                  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10};
constexpr int lowestProductScale = -8;
} // namespace scaledDetail

// The mantissas and scales scaledFloat() converts.
constexpr std::uint64_t highestScaledMantissa = std::uint64_t{1} << 24;
constexpr int lowestScale = -10, highestScale = 10;

// m * 10^s as the correctly rounded float, for m <= 2^24 and s from -10 to 10; false otherwise.
// From -8 on, one double multiplication: the double product is within 2^-52 of the exact value,
// relative, while the exact value lies at least 2^-51.5 away from any midpoint between two
// floats other than itself (for s < 0 the distance is at least 1 / (10^8 * 2^25) relative, for
// s >= 0 it is a whole multiple of 2^min(s, e) for a midpoint M * 2^e), so rounding the double
// to float rounds the exact value. Below, one float division of exact operands (10^10 is
// 5^10 * 2^10 with 5^10 < 2^24, so exact in float), rounded once.
inline bool scaledFloat(std::uint64_t mantissa, int scale, float& value) {
    using namespace scaledDetail;
    if (mantissa > highestScaledMantissa || scale < lowestScale || scale > highestScale)
        return false;
    if (scale >= lowestProductScale)
        value = static_cast<float>(static_cast<double>(mantissa) *
                                   powersOfTen[scale - lowestProductScale]);
    else
        value = static_cast<float>(mantissa) / (scale == lowestScale + 1 ? 1e9f : 1e10f);
    return true;
}

// A number as printf's %e writes it, d.dddddde+dd, followed by white space, a zero byte or the
// end of the text: checked and converted at fixed offsets, with no loop whose length a branch
// would have to guess. Reads 13 bytes at `at`.
// Benchmark: %e 11.0 ns a number against 22.5 ns by fast_float alone; costs %f and %.9g < 2%.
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

namespace decimalDetail {
// Powers of ten 10^-37 to 10^22 as doubles, each the nearest double (exact from 10^0 on).
constexpr double powersOfTen[] = {
    1e-37, 1e-36, 1e-35, 1e-34, 1e-33, 1e-32, 1e-31, 1e-30, 1e-29, 1e-28, 1e-27, 1e-26,
    1e-25, 1e-24, 1e-23, 1e-22, 1e-21, 1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14,
    1e-13, 1e-12, 1e-11, 1e-10, 1e-9,  1e-8,  1e-7,  1e-6,  1e-5,  1e-4,  1e-3,  1e-2,
    1e-1,  1e0,   1e1,   1e2,   1e3,   1e4,   1e5,   1e6,   1e7,   1e8,   1e9,   1e10,
    1e11,  1e12,  1e13,  1e14,  1e15,  1e16,  1e17,  1e18,  1e19,  1e20,  1e21,  1e22};
constexpr std::uint64_t wholePowersOfTen[] = {1,      10,      100,      1000,     10000,
                                              100000, 1000000, 10000000, 100000000};
} // namespace decimalDetail

// The mantissas and scales decimalFloat() converts: below 10^15, 10^-37 to 10^22.
constexpr unsigned highestDecimalDigits = 15;
constexpr std::uint64_t decimalMantissaLimit = 1'000'000'000'000'000;
constexpr int lowestDecimalScale = -37, highestDecimalScale = 22;

// m * 10^s as the correctly rounded float, for m < 10^15 and s from -37 to 22; false for other
// operands and where the product below lies too close to a rounding midpoint to tell.
// m is exact as a double, and 10^s is the nearest double to it; the double product d then lies
// within (1 + 2^-53)^2 - 1 < 2^-51.99 of the exact value x, relative, which is less than 2.001
// units of d's last place (2^E <= d < 2^(E+1) and x < d * (1 + 2^-51.9)). Every float
// midpoint in d's binade has its 29 lowest mantissa bits at 2^28; those of the binades next to
// it lie 2^(E-25) or more away. So when d's 29 lowest bits are 3 or more from 2^28, no midpoint
// lies between x and d or on either of them: both round to the same float, and converting d
// rounds it correctly. x and d are normal floats (10^-37 > 2^-126, 10^37 < FLT_MAX), where the
// midpoints are as said. m = 0 gives d = 0, whose low bits are 0.
inline bool decimalFloat(std::uint64_t mantissa, int scale, float& value);

// decimalFloat() for a caller that knows s is from -37 to 22 and m exact as a double: below
// 10^15, or (the vertex line's left-aligned digits) below 10^16 with enough trailing zeros. The
// argument above needs no more: m exact, and x below 10^16 * 10^22 < FLT_MAX, so still normal.
inline bool decimalFloatInRange(std::uint64_t mantissa, int scale, float& value) {
    using namespace decimalDetail;
    // m < 2^63: the signed conversion needs no fix-up for the top bit.
    const double product = static_cast<double>(static_cast<std::int64_t>(mantissa)) *
                           powersOfTen[scale - lowestDecimalScale];
    const std::uint64_t belowFloat = std::bit_cast<std::uint64_t>(product) & 0x1FFFFFFF;
    if (belowFloat - (0x10000000 - 2) <= 4)
        return false;
    value = static_cast<float>(product);
    return true;
}

inline bool decimalFloat(std::uint64_t mantissa, int scale, float& value) {
    if (mantissa >= decimalMantissaLimit || scale < lowestDecimalScale ||
        scale > highestDecimalScale)
        return false;
    return decimalFloatInRange(mantissa, scale, value);
}

// White space, an optional minus and a short plain decimal, as %f and %.9g write numbers: 1 to
// 8 digits, optionally a point and further digits, 15 digits at most, followed by white space, a
// zero byte or the end of the text, all within the sixteen bytes at `at`. Those bytes are
// classified in one go, so the white space, the sign and the shape cost no loop and no branch
// that changes from number to number; the digit runs are converted independently and joined, and
// the float comes from decimalFloat() (m < 10^15; scale 0 to -14), negated for the minus.
// Returns the end of the number, or null for any other text, which the caller then reads the
// general way from `at` (as for the rare operands decimalFloat() refuses). Reads 16 bytes at
// `at`, and 8 at the start of each digit run.
//
// Benchmark (number_bench vertexLine): %.9g 23.0 -> 19.4 ns a number, %f 22.3 -> 18.7.
inline const char* parseSpacedDecimal(const char* at, const char* end, float& value) {
    using namespace decimalDetail;
    const std::ptrdiff_t left = end - at;
    const unsigned limit = left < 16 ? static_cast<unsigned>(left) : 16;
    const unsigned inside = (1u << limit) - 1;
    const NumberBytes masks = numberBytes(at);
    const unsigned start = static_cast<unsigned>(std::countr_zero(~(masks.spaces & inside)));
    const unsigned negative = (masks.minuses >> start) & 1;
    const unsigned first = start + negative; // first digit; 17 at most
    const unsigned digitBytes = (masks.digits & inside) >> first;
    const unsigned whole = static_cast<unsigned>(std::countr_zero(~digitBytes));
    const unsigned point = ((masks.points & inside) >> first) & (1u << whole);
    const unsigned length = static_cast<unsigned>(std::countr_zero(~(digitBytes | point)));
    // A number that reaches byte 16 is not short: bit 16 never stops one.
    const unsigned stops = (((masks.spaces | masks.zeros) & inside) | (1u << limit)) & 0xFFFF;
    const unsigned fraction = length - whole - unsigned{point != 0};
    if (whole == 0 || whole > 8 || whole + fraction > highestDecimalDigits ||
        ((stops >> (first + length)) & 1) == 0)
        return nullptr;
    const char* const digits = at + first;
    const char* const fractionDigits = digits + whole + 1;
    // Up to 8 fraction digits in one run; more (%.9g below 0.1) in a run of 8 and the rest.
    const unsigned firstRun = fraction < 8 ? fraction : 8;
    // No fraction digits: the shift is 0 and the value unused, so no shift of 64 is made.
    const std::uint32_t firstRunValue =
        firstRun == 0 ? 0
                      : eightDigitsValue((loadEight(fractionDigits) - 0x3030303030303030ull)
                                         << ((8 * (8 - firstRun)) & 63));
    std::uint64_t mantissa =
        std::uint64_t{digitsValue(loadEight(digits), whole)} * wholePowersOfTen[firstRun] +
        firstRunValue;
    // 2% of the %.9g numbers of a sphere of radius 50: 2.2 M fewer instructions at 100k facets.
    if (fraction > 8)
        mantissa = mantissa * wholePowersOfTen[fraction - 8] +
                   digitsValue(loadEight(fractionDigits + 8), fraction - 8);
    if (!decimalFloat(mantissa, -static_cast<int>(fraction), value))
        return nullptr;
    value = std::bit_cast<float>(std::bit_cast<std::uint32_t>(value) ^ (negative << 31));
    return digits + length;
}

// A plain decimal number: 1 to 7 digits, optionally a point and further digits (15 digits in
// all at most), optionally an exponent: e or E, an optional sign and 1 to 3 digits, as printf's
// %f, %g and %e write numbers. The digits are turned into the mantissa eight at a time as they
// are found, and the float comes from decimalFloat(): the text is read once. Null for other
// text (and for a number followed by an e or x, which %f reads differently), for the rare
// operands decimalFloat() leaves to the general conversion, and when the number would run past
// `end`. Reads at most 16 bytes past `end`.
// Benchmark, after parsePrintfE: %f 17.7 ns and %.9g 18.4 ns a number against 26.5 and 28.5.
inline const char* parseDecimal(const char* at, const char* end, float& value) {
    using namespace decimalDetail;
    const std::uint64_t first = loadEight(at);
    const unsigned whole = leadingDigits(first);
    if (whole == 0 || whole == 8)
        return nullptr;
    std::uint64_t mantissa = digitsValue(first, whole);
    const char* p = at + whole;
    int scale = 0;
    unsigned digits = whole;
    if (*p == '.') {
        ++p;
        std::uint64_t eight = loadEight(p);
        unsigned fraction = leadingDigits(eight);
        for (int run = 0; fraction != 0; ++run) {
            if (run == 2 || p > end)
                return nullptr;
            mantissa = mantissa * wholePowersOfTen[fraction] + digitsValue(eight, fraction);
            p += fraction;
            scale -= static_cast<int>(fraction);
            digits += fraction;
            if (fraction < 8)
                break;
            eight = loadEight(p);
            fraction = leadingDigits(eight);
        }
    }
    if (digits > highestDecimalDigits)
        return nullptr;
    if ((*p | 0x20) == 'e') {
        const bool negative = p[1] == '-';
        const char* const digitsAt = p + 1 + int{negative} + int{p[1] == '+'};
        const std::uint64_t eight = loadEight(digitsAt);
        const unsigned length = leadingDigits(eight);
        if (length == 0 || length > 3)
            return nullptr;
        const int exponent = static_cast<int>(digitsValue(eight, length));
        scale += negative ? -exponent : exponent;
        p = digitsAt + length;
    }
    if (p > end || (p < end && ((*p | 0x20) == 'e' || (*p | 0x20) == 'x')))
        return nullptr;
    return decimalFloat(mantissa, scale, value) ? p : nullptr;
}

} // namespace znTranslatorStl
