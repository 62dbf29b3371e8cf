#pragma once

// The fast conversions of one plain decimal number, each giving exactly the float strtof gives
// in the "C" locale for the text it accepts. Each takes the text after the sign at `at` (up to
// `end`), and returns the end of the number with its float in `value`, or null when the text is
// not of its kind; the caller then tries the next conversion, ending with fast_float. A form
// earns a conversion of its own only where bench/reader shows it beats fast_float alone.

#include <cstdint>

#include "asciiDigits.h"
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

} // namespace znTranslatorStl
