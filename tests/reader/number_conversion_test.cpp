// The fast number conversions of the ASCII reader against strtof in the "C" locale, on every
// input they accept: each mantissa up to 2^24 at each scale of the scaled product, and each
// number printf's %e writes with an exponent the fixed-offset path takes (and one beyond at
// either end, which it must hand on), both signs, through the vertex line conversion.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <locale.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "asciiNumber.h"
#include "asciiVertex.h"

namespace {

using namespace znTranslatorStl;

// strtof as the reference reads numbers: in the "C" locale, whatever the process's.
float cStrtof(const char* text) {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{});
    return strtof_l(text, nullptr, c);
}

// The mismatches the workers found: how many, and the text of the first.
struct Mismatches {
    std::atomic<std::uint64_t> count{0};
    std::mutex firstLock;
    std::string first;

    void add(const std::string& what) {
        if (count.fetch_add(1) == 0) {
            const std::lock_guard lock(firstLock);
            first = what;
        }
    }
};

// Calls check(i) for every i in [begin, end), split over the machine's threads.
void forEachInParallel(std::uint64_t begin, std::uint64_t end,
                       const std::function<void(std::uint64_t)>& check) {
    const unsigned workers = std::max(1u, std::thread::hardware_concurrency());
    std::atomic<std::uint64_t> next{begin};
    constexpr std::uint64_t block = 1 << 16;
    std::vector<std::thread> threads;
    for (unsigned w = 0; w < workers; ++w)
        threads.emplace_back([&] {
            for (std::uint64_t from; (from = next.fetch_add(block)) < end;)
                for (std::uint64_t i = from; i < std::min(end, from + block); ++i)
                    check(i);
        });
    for (std::thread& thread : threads)
        thread.join();
}

std::string bitsText(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%a (0x%08x)", double(value),
                  std::bit_cast<std::uint32_t>(value));
    return text;
}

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
