// The eight-at-a-time digit reading that the number conversions build on, on every input that
// matters: every run of one to eight digits; the
// classification of a vertex line's bytes, every byte value at every place and every length;
// and the sixteen-at-a-time reading of its numbers at every split of their digits.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "asciiDigits.h"
#include "asciiLineBytes.h"
#include "asciiSixteenDigits.h"
#include "asciiText.h"
#include "parallel_check.h"

namespace {

using namespace znTranslatorStl;
using namespace numberCheck;

// Eight bytes: `digits` as given, then the rest from `fill`.
std::uint64_t eightBytes(const char* digits, std::size_t length, const unsigned char fill[8]) {
    char bytes[8];
    std::memcpy(bytes, fill, 8);
    std::memcpy(bytes, digits, length);
    return loadEight(bytes);
}

// Every run of one to eight digits, leading zeros included, with any bytes after it.
TEST(DigitsValue, EqualsTheDecimalValueOfEveryRunOfOneToEightDigits) {
    Mismatches mismatches;
    for (unsigned length = 1; length <= 8; ++length) {
        std::uint64_t count = 1;
        for (unsigned k = 0; k < length; ++k)
            count *= 10;
        forEachInParallel(0, count, [&](std::uint64_t value) {
            char text[16];
            std::snprintf(text, sizeof text, "%0*llu", static_cast<int>(length),
                          static_cast<unsigned long long>(value));
            const unsigned char fill[8] = {0xFF, 'x', '9', '0', 0x80, 0, '.', '7'};
            const std::uint32_t got = digitsValue(eightBytes(text, length, fill), length);
            if (got != value)
                mismatches.add(std::string(text) + ": " + std::to_string(got));
        });
    }
    EXPECT_EQ(mismatches.count, 0u) << "first: " << mismatches.first;
}

// Every split of up to 15 digits into whole and fraction digits, the point between them or (no
// fraction) any byte after them, with digits and junk after the number that must not count,
// and the digits drawn so that each place takes each value.
TEST(LeftAlignedDigits, EqualsTheDigitsTimesTheMissingPowerOfTenAtEverySplit) {
    std::mt19937 random(7);
    for (unsigned total = 0; total <= 15; ++total)
        for (unsigned whole = 0; whole <= total; ++whole)
            for (int draw = 0; draw < 40; ++draw) {
                char bytes[17];
                for (char& b : bytes)
                    b = draw % 2 ? '9' : static_cast<char>(random());
                std::string number;
                for (unsigned k = 0; k < total; ++k)
                    number += static_cast<char>('0' + (draw < 10 ? draw : random() % 10));
                std::uint64_t expected = 0;
                for (unsigned place = 0; place < 16; ++place)
                    expected = expected * 10 + (place < total ? unsigned(number[place] - '0') : 0);
                // The byte after the whole digits is the point, or with no fraction anything.
                const std::string text = number.substr(0, whole) +
                                         (whole < total || draw % 3 == 0 ? "." : "") +
                                         number.substr(whole);
                std::memcpy(bytes, text.data(), text.size());
                EXPECT_EQ(leftAlignedDigits(bytes, whole, total), expected)
                    << "\"" << text << "\", " << whole << " whole digits";
            }
}

// Each byte value at every place of the 48 bytes (the bytes are told apart place by place), in
// lines of every length: white space and digits as the "C" locale has them, and the bytes from
// the end on white space only, whatever they hold.
TEST(LineBytes, ClassifyEveryByteValueAtEveryPlaceOfEveryLength) {
    std::mt19937 random(11);
    for (unsigned value = 0; value < 256; ++value)
        for (std::size_t length = 0; length <= lineBytesLimit; ++length) {
            char bytes[lineBytesLimit + 16];
            for (char& b : bytes)
                b = static_cast<char>(random());
            std::memset(bytes, static_cast<int>(value), lineBytesLimit);
            const LineBytes masks = lineBytes(bytes, length);
            for (std::size_t place = 0; place < 64; ++place) {
                const bool inside = place < length;
                EXPECT_EQ((masks.spaces >> place) & 1, !inside || isCSpace(bytes[place]))
                    << "byte " << value << ", place " << place << ", length " << length;
                EXPECT_EQ((masks.digits >> place) & 1, inside && isCDigit(bytes[place]))
                    << "byte " << value << ", place " << place << ", length " << length;
            }
        }
}

} // namespace
