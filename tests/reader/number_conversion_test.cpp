// The fast number conversions of the ASCII reader against strtof in the "C" locale, on every
// input they accept: each mantissa up to 2^24 at each scale of the scaled product, and each
// number printf's %e writes with an exponent the fixed-offset path takes (and one beyond at
// either end, which it must hand on), both signs, through the vertex line conversion.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "asciiNumber.h"
#include "asciiVertex.h"
#include "parallel_check.h"

namespace {

using namespace znTranslatorStl;
using namespace numberCheck;

TEST(ScaledFloat, EqualsStrtofForEveryMantissaUpTo2To24AtEveryScale) {
    constexpr std::uint64_t mantissas = highestScaledMantissa + 1;
    constexpr int scales = highestScale - lowestScale + 1;
    Mismatches mismatches;
    forEachInParallel(0, mantissas * scales, [&](std::uint64_t i) {
        const std::uint64_t mantissa = i % mantissas;
        const int scale = lowestScale + static_cast<int>(i / mantissas);
        char text[32];
        std::snprintf(text, sizeof text, "%llue%d", static_cast<unsigned long long>(mantissa),
                      scale);
        float value;
        if (!scaledFloat(mantissa, scale, value))
            mismatches.add(std::string(text) + ": refused");
        else if (const float expected = cStrtof(text);
                 std::bit_cast<std::uint32_t>(value) != std::bit_cast<std::uint32_t>(expected))
            mismatches.add(std::string(text) + ": " + bitsText(value) + ", strtof " +
                           bitsText(expected));
    });
    EXPECT_EQ(mismatches.count, 0u) << "first: " << mismatches.first;
}

TEST(ScaledFloat, RefusesWhatItCannotRoundExactly) {
    float value;
    EXPECT_FALSE(scaledFloat(highestScaledMantissa + 1, 0, value));
    EXPECT_FALSE(scaledFloat(1, lowestScale - 1, value));
    EXPECT_FALSE(scaledFloat(1, highestScale + 1, value));
}

// "vertex" and one number as %e writes it: d.dddddde+dd. The exponents run from one below the
// lowest the fixed-offset path takes to one above the highest.
TEST(PrintfE, VertexNumberEqualsStrtofForEveryMantissaAndExponent) {
    constexpr std::uint64_t mantissas = 10'000'000;
    constexpr int lowestExponent = lowestScale + 6 - 1, highestExponent = highestScale + 6 + 1;
    constexpr std::uint64_t exponents = highestExponent - lowestExponent + 1;
    Mismatches mismatches;
    forEachInParallel(0, mantissas * exponents * 2, [&](std::uint64_t i) {
        const bool negative = i % 2 != 0;
        const auto mantissa = static_cast<unsigned>(i / 2 % mantissas);
        const int exponent = lowestExponent + static_cast<int>(i / 2 / mantissas);
        // Room after the text for what parseVertexPiece reads past a line.
        char line[32 + vertexPieceSlack] = {};
        const int size = std::snprintf(line, 32, "vertex %s%u.%06ue%c%02d", negative ? "-" : "",
                                       mantissa / 1000000, mantissa % 1000000,
                                       exponent < 0 ? '-' : '+', std::abs(exponent));
        float xyz[3];
        const int got = parseVertexPiece(line, static_cast<std::size_t>(size), xyz);
        const float expected = cStrtof(line + 7);
        if (got != 1 ||
            std::bit_cast<std::uint32_t>(xyz[0]) != std::bit_cast<std::uint32_t>(expected))
            mismatches.add(std::string(line + 7) + ": " +
                           (got == 1 ? bitsText(xyz[0]) : "result " + std::to_string(got)) +
                           ", strtof " + bitsText(expected));
    });
    EXPECT_EQ(mismatches.count, 0u) << "first: " << mismatches.first;
}

} // namespace
