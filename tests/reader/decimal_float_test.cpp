// The double-product conversion of a decimal mantissa and scale against strtof in the "C"
// locale. Its comment proves it for every operand it takes; these tests hold the code to that
// proof where a slip would show: the powers of ten, the midpoint test (every float midpoint
// that a mantissa of at most 15 digits writes exactly, and the decimals one unit beside it),
// the ends of its range, and a spread of operands over all of it; each also with its digits
// left-aligned in 16 places, as a vertex line's numbers come.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <locale.h>
#include <string>

#include "asciiNumber.h"
#include "parallel_check.h"

namespace {

using namespace znTranslatorStl;
using namespace numberCheck;

std::string operandText(std::uint64_t mantissa, int scale) {
    char text[48];
    std::snprintf(text, sizeof text, "%llue%d", static_cast<unsigned long long>(mantissa), scale);
    return text;
}

// A well-mixed 64-bit value for each i (splitmix64's finaliser).
std::uint64_t mixed(std::uint64_t i) {
    i = (i ^ (i >> 30)) * 0xBF58476D1CE4E5B9ull;
    i = (i ^ (i >> 27)) * 0x94D049BB133111EBull;
    return i ^ (i >> 31);
}

// decimalFloat either refuses (the general conversion takes over) or gives strtof's float.
void check(std::uint64_t mantissa, int scale, Mismatches& mismatches) {
    float value;
    if (!decimalFloat(mantissa, scale, value))
        return;
    const std::string text = operandText(mantissa, scale);
    if (const float expected = cStrtof(text.c_str()); !sameBits(value, expected))
        mismatches.add(text + ": " + bitsText(value) + ", strtof " + bitsText(expected));
}

// The same operand as a vertex line hands it over: its digits left-aligned in 16 places, so m
// times 10^(16 - digits) and the scale lowered to match (where it stays in range). The product
// must meet the same midpoint test. True when it refused.
bool checkLeftAligned(std::uint64_t mantissa, int scale, Mismatches& mismatches) {
    int shift = 16;
    for (std::uint64_t rest = mantissa; rest > 0; rest /= 10)
        --shift;
    if (mantissa == 0 || scale - shift < lowestDecimalScale)
        return false;
    std::uint64_t aligned = mantissa;
    for (int k = 0; k < shift; ++k)
        aligned *= 10;
    float value;
    if (!decimalFloatInRange(aligned, scale - shift, value))
        return true;
    const std::string text = operandText(mantissa, scale);
    if (const float expected = cStrtof(text.c_str()); !sameBits(value, expected))
        mismatches.add(text + " left-aligned: " + bitsText(value) + ", strtof " +
                       bitsText(expected));
    return false;
}

TEST(DecimalFloat, PowersOfTenAreTheNearestDoubles) {
    const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{});
    for (int scale = lowestDecimalScale; scale <= highestDecimalScale; ++scale) {
        const double expected = strtod_l(("1e" + std::to_string(scale)).c_str(), nullptr, c);
        EXPECT_EQ(decimalDetail::powersOfTen[scale - lowestDecimalScale], expected)
            << "10^" << scale;
    }
    freelocale(c);
}

// The floats of the binade [2^(24-f), 2^(25-f)) lie 2^(1-f) apart, so their midpoints are the
// odd multiples of 2^-f: exactly a * 5^f * 10^-f for odd a from 2^24 to 2^25, at most 15 digits
// for f up to 10 (no lower binade has a midpoint that short). Each is checked as written with
// f decimals, with the decimals one unit below and above it, and, for every 16th, with trailing
// zeros up to 15 digits (other mantissas, other powers of ten, other products).
TEST(DecimalFloat, EveryShortFloatMidpointAndItsNeighboursRoundAsStrtof) {
    constexpr std::uint64_t midpointsPerBinade = std::uint64_t{1} << 23;
    std::uint64_t refused = 0;
    Mismatches mismatches;
    std::uint64_t fivePower = 1;
    for (int f = 1; f <= 10; ++f) {
        fivePower *= 5;
        std::atomic<std::uint64_t> refusedHere{0};
        forEachInParallel(0, midpointsPerBinade, [&](std::uint64_t j) {
            const std::uint64_t midpoint = ((std::uint64_t{1} << 24) + 2 * j + 1) * fivePower;
            float value;
            if (!decimalFloat(midpoint, -f, value))
                refusedHere.fetch_add(1, std::memory_order_relaxed);
            if (checkLeftAligned(midpoint, -f, mismatches))
                refusedHere.fetch_add(1, std::memory_order_relaxed);
            check(midpoint, -f, mismatches);
            check(midpoint - 1, -f, mismatches);
            check(midpoint + 1, -f, mismatches);
            checkLeftAligned(midpoint - 1, -f, mismatches);
            checkLeftAligned(midpoint + 1, -f, mismatches);
            if (j % 16 == 0)
                for (std::uint64_t m = midpoint * 10, scale = f + 1; m < decimalMantissaLimit;
                     m *= 10, ++scale)
                    check(m, -static_cast<int>(scale), mismatches);
        });
        refused += refusedHere;
    }
    EXPECT_EQ(mismatches.count, 0u) << "first: " << mismatches.first;
    // A product that misses an exact midpoint by a unit of its last place is common: those must
    // all have gone to the general conversion, not only the ones that hit it.
    EXPECT_EQ(refused, 2 * 10 * midpointsPerBinade);
}

TEST(DecimalFloat, TakesItsRangeToBothEndsAndRefusesBeyond) {
    constexpr std::uint64_t highestMantissa = decimalMantissaLimit - 1;
    for (const int scale : {lowestDecimalScale, highestDecimalScale}) {
        float value;
        ASSERT_TRUE(decimalFloat(highestMantissa, scale, value)) << scale;
        EXPECT_TRUE(sameBits(value, cStrtof(operandText(highestMantissa, scale).c_str()))) << scale;
        ASSERT_TRUE(decimalFloat(1, scale, value)) << scale;
        EXPECT_TRUE(sameBits(value, cStrtof(operandText(1, scale).c_str()))) << scale;
    }
    float value;
    EXPECT_TRUE(decimalFloat(0, 0, value) && sameBits(value, 0.0f));
    EXPECT_FALSE(decimalFloat(highestMantissa + 1, 0, value));
    EXPECT_FALSE(decimalFloat(1, lowestDecimalScale - 1, value));
    EXPECT_FALSE(decimalFloat(1, highestDecimalScale + 1, value));
}

// Mantissas of 1 to 15 digits, equally often, at every scale.
TEST(DecimalFloat, SpreadOfOperandsOverTheWholeRangeRoundsAsStrtof) {
    constexpr std::uint64_t perScale = 1'000'000;
    constexpr int scales = highestDecimalScale - lowestDecimalScale + 1;
    Mismatches mismatches;
    forEachInParallel(0, perScale * scales, [&](std::uint64_t i) {
        std::uint64_t limit = 10;
        for (auto digits = i % 15; digits > 0; --digits)
            limit *= 10;
        const std::uint64_t mantissa = mixed(i) % limit;
        const int scale = lowestDecimalScale + static_cast<int>(i / perScale);
        check(mantissa, scale, mismatches);
        checkLeftAligned(mantissa, scale, mismatches);
    });
    EXPECT_EQ(mismatches.count, 0u) << "first: " << mismatches.first;
}

} // namespace
