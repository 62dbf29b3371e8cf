#pragma once

// The exact conversion of m * 10^s to the float strtof gives in the "C" locale, for the digits
// and scale the vertex line path takes from a number field; operands it cannot round go on to
// fast_float.

#include <bit>
#include <cstdint>

namespace znTranslatorStl {

namespace decimalDetail {
// Powers of ten 10^-37 to 10^22 as doubles, each the nearest double (exact from 10^0 on).
constexpr double powersOfTen[] = {
    1e-37, 1e-36, 1e-35, 1e-34, 1e-33, 1e-32, 1e-31, 1e-30, 1e-29, 1e-28, 1e-27, 1e-26,
    1e-25, 1e-24, 1e-23, 1e-22, 1e-21, 1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14,
    1e-13, 1e-12, 1e-11, 1e-10, 1e-9,  1e-8,  1e-7,  1e-6,  1e-5,  1e-4,  1e-3,  1e-2,
    1e-1,  1e0,   1e1,   1e2,   1e3,   1e4,   1e5,   1e6,   1e7,   1e8,   1e9,   1e10,
    1e11,  1e12,  1e13,  1e14,  1e15,  1e16,  1e17,  1e18,  1e19,  1e20,  1e21,  1e22};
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

} // namespace znTranslatorStl
