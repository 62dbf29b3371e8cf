// The vertex line conversion of the %e form against strtof in the "C" locale, on every input of
// the exponents that matter: each number printf's %e writes with the exponents of coordinates
// and of both ends of the fixed-offset path's range (and one beyond at either end, which it must
// hand on), with two and three exponent digits, both signs.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "asciiNumber.h"
#include "asciiVertex.h"
#include "parallel_check.h"

namespace {

using namespace znTranslatorStl;
using namespace numberCheck;

// An exponent of the %e form and how many digits it is written with: 2 as printf writes it, 3 as
// some exporters do (5.000000e+001).
struct WrittenExponent {
    int value;
    int digits;
};

// The exponents of coordinates, both ends of what the fixed-offset path converts itself (scales
// from lowestDecimalScale to highestDecimalScale, the exponent less 6) and one beyond each end,
// which it must hand on; then the usual exponents and the same edges with three digits.
std::vector<WrittenExponent> writtenExponents() {
    std::vector<WrittenExponent> exponents;
    for (int value = -12; value <= 12; ++value)
        exponents.push_back({value, 2});
    for (const int digits : {2, 3})
        for (const int value : {lowestDecimalScale + 5, lowestDecimalScale + 6,
                                highestDecimalScale + 6, highestDecimalScale + 7})
            exponents.push_back({value, digits});
    for (const int value : {-1, 0, 1, 2})
        exponents.push_back({value, 3});
    return exponents;
}

// "vertex" and one number as %e writes it: d.dddddde+dd, or with three exponent digits.
TEST(PrintfE, VertexNumberEqualsStrtofForEveryMantissaAndExponent) {
    constexpr std::uint64_t mantissas = 10'000'000;
    const std::vector<WrittenExponent> written = writtenExponents();
    const std::uint64_t exponents = written.size();
    Mismatches mismatches;
    forEachInParallel(0, mantissas * exponents * 2, [&](std::uint64_t i) {
        const bool negative = i % 2 != 0;
        const auto mantissa = static_cast<unsigned>(i / 2 % mantissas);
        const WrittenExponent exponent = written[i / 2 / mantissas];
        // Room after the text for what parseVertexPiece reads past a line.
        char line[32 + vertexPieceSlack] = {};
        const int size =
            std::snprintf(line, 32, "vertex %s%u.%06ue%c%0*d", negative ? "-" : "",
                          mantissa / 1000000, mantissa % 1000000, exponent.value < 0 ? '-' : '+',
                          exponent.digits, std::abs(exponent.value));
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
