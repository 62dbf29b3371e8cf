// The reading of plain decimal numbers on vertex lines against the reference, sscanf's
// " %*s %f %f %f" in the "C" locale. The reading's branches depend on the shape of the text
// only: how many digits each run holds, which byte ends it, where the piece ends. The digits'
// values enter through digitsValue() and decimalFloat(), which their own tests and proof cover.
// So every shape (runs of every length the reading tells apart and one beyond, every byte that
// can follow a run, the piece ending at every byte) with a few digit draws each covers what the
// reading can do; the floats exporters write with %.9g and %f are checked on top.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "asciiVertex.h"
#include "ascii_line.h"
#include "parallel_check.h"

namespace {

using namespace znTranslatorStl;
using namespace numberCheck;

// Compares parseVertexPiece with the reference on the piece made of the first `length` bytes
// of `line`. The bytes after the piece, which must not count, are the rest of the line (as when
// a piece ends inside a long line) and then digits, or digits at once: either could extend a
// number that ends with the piece.
void checkPiece(const std::string& line, std::size_t length, bool restOfLineAfter,
                Mismatches& mismatches) {
    char text[80];
    const std::size_t size = ::strnlen(line.data(), length);
    std::memcpy(text, line.data(), size);
    text[size] = '\0';
    float expected[3] = {-7.0f, -7.0f, -7.0f}, got[3] = {-7.0f, -7.0f, -7.0f};
    const int want = parseVertex(text, expected);
    char padded[80 + vertexPieceSlack];
    std::memset(padded, '7', sizeof padded);
    std::memcpy(padded, line.data(),
                std::min(sizeof padded, restOfLineAfter ? line.size() : length));
    const int count = parseVertexPiece(padded, length, got);
    const int converted = std::max(want, 0); // -1: the text ended before the first number
    int differing = 0;
    while (differing < converted && sameBits(got[differing], expected[differing]))
        ++differing;
    if (count == want && differing == converted)
        return;
    std::string what = "\"";
    what.append(text).append("\": ").append(std::to_string(count)).append(" numbers, reference ");
    what.append(std::to_string(want));
    if (differing < converted) {
        what.append("; number ").append(std::to_string(differing)).append(": ");
        what.append(bitsText(got[differing])).append(", reference ");
        what.append(bitsText(expected[differing]));
    }
    mismatches.add(what);
}

// Every piece of `line` that reaches past the word, up to the 79 bytes of a piece, with each
// kind of bytes after it.
void checkEveryPieceEnd(const std::string& line, Mismatches& mismatches) {
    for (std::size_t length = 7; length <= line.size() && length <= 79; ++length)
        for (const bool restOfLineAfter : {false, true})
            checkPiece(line, length, restOfLineAfter, mismatches);
}

std::string digits(std::mt19937& random, unsigned count, int draw) {
    std::string run;
    for (unsigned k = 0; k < count; ++k)
        run += draw == 0 ? '0' : draw == 1 ? '9' : static_cast<char>('0' + random() % 10);
    return run;
}

// What can follow a number: the line's end, white space, the next number, a zero byte (the
// text ends there), an exponent letter or x (which %f reads on), a second point, a comma.
const std::string followers[] = {"",  " ",  "\n", " -2.5 3", "\t7", std::string("\0 4", 3),
                                 "e", "E+", "x1", ".5",      ",1"};

TEST(DecimalText, EveryShapeOfNumberAtEveryPieceEndReadsAsTheReference) {
    struct Shape {
        unsigned whole, fraction, exponentDigits;
        bool point;
        char letter, exponentSign;
    };
    std::vector<Shape> shapes;
    for (unsigned whole = 0; whole <= 9; ++whole)
        for (unsigned fraction = 0; fraction <= 17; ++fraction)
            for (const bool point : {false, true}) {
                if (!point && fraction > 0)
                    continue;
                shapes.push_back({whole, fraction, 0, point, 0, 0});
                for (const char letter : {'e', 'E'})
                    for (const char sign : {'\0', '+', '-'})
                        for (unsigned exponentDigits = 0; exponentDigits <= 4; ++exponentDigits)
                            shapes.push_back(
                                {whole, fraction, exponentDigits, point, letter, sign});
            }
    constexpr int draws = 6;
    constexpr std::size_t followerCount = std::size(followers);
    Mismatches mismatches;
    // Each case: the shape, the digit draw, the follower, the sign, and whether the number is
    // the first of the line or the last (where what follows it decides no later conversion).
    constexpr std::uint64_t variants = 4;
    forEachInParallel(0, shapes.size() * draws * followerCount * variants, [&](std::uint64_t i) {
        const Shape& shape = shapes[i / (draws * followerCount * variants)];
        const int draw = static_cast<int>(i / (followerCount * variants) % draws);
        const std::string& follower = followers[i / variants % followerCount];
        const bool last = i / 2 % 2 != 0;
        std::mt19937 random(static_cast<unsigned>(i));
        std::string line = last ? "vertex 1 1 " : "vertex ";
        line += i % 2 ? "-" : "";
        line += digits(random, shape.whole, draw);
        if (shape.point) {
            line += '.';
            line += digits(random, shape.fraction, draw);
        }
        if (shape.letter) {
            line += shape.letter;
            if (shape.exponentSign)
                line += shape.exponentSign;
            line += digits(random, shape.exponentDigits, draw < 2 ? draw : 2);
        }
        line += follower;
        if (!last)
            line += " 1 1";
        checkEveryPieceEnd(line, mismatches);
    });
    EXPECT_EQ(mismatches.count, 0u) << "first: " << mismatches.first;
}

// The usual numbers are read from the white space before them, sixteen bytes at once: every
// run of 1 to 17 white-space bytes (each byte drawn from the six the "C" locale knows), with
// each sign, before every short shape and the ones just beyond (9 digits before or after the
// point), so that the number meets the end of those sixteen bytes, and the end of the piece,
// at every byte.
TEST(DecimalText, NumbersAfterEveryRunOfWhiteSpaceReadAsTheReference) {
    static const char spaces[] = " \t\n\v\f\r";
    Mismatches mismatches;
    constexpr unsigned longest = 9, runs = 17, signs = 3, places = 2;
    constexpr std::size_t followerCount = std::size(followers);
    constexpr std::uint64_t cases =
        std::uint64_t{longest + 1} * (longest + 2) * runs * signs * followerCount * places;
    forEachInParallel(0, cases, [&](std::uint64_t i) {
        std::uint64_t rest = i;
        const auto next = [&rest](std::uint64_t count) {
            const auto value = static_cast<unsigned>(rest % count);
            rest /= count;
            return value;
        };
        const unsigned whole = next(longest + 1);
        const unsigned fraction = next(longest + 2); // longest + 1: no point
        const unsigned run = 1 + next(runs);
        const unsigned sign = next(signs);
        const std::string& follower = followers[next(followerCount)];
        const bool last = next(places) != 0;
        std::mt19937 random(static_cast<unsigned>(i));
        std::string line = last ? "vertex 1 1" : "vertex";
        for (unsigned k = 0; k < run; ++k)
            line += spaces[random() % 6];
        line += sign == 0 ? "" : sign == 1 ? "-" : "+";
        line += digits(random, whole, 2);
        if (fraction <= longest)
            line += '.' + digits(random, fraction, 2);
        line += follower;
        if (!last)
            line += " 1 1";
        checkEveryPieceEnd(line, mismatches);
    });
    EXPECT_EQ(mismatches.count, 0u) << "first: " << mismatches.first;
}

// Every 61st positive float pattern (all exponents, mantissas spread evenly), both signs, as
// %.9g writes it, and as %f writes it below 2^24 (above, the line outgrows a piece).
TEST(DecimalText, FloatsAsExportersWriteThemReadAsTheReference) {
    constexpr std::uint64_t stride = 61, patterns = 0x7F800000 / stride;
    Mismatches mismatches;
    forEachInParallel(0, patterns, [&](std::uint64_t i) {
        const float value = std::bit_cast<float>(static_cast<std::uint32_t>(i * stride));
        char line[80];
        int size =
            std::snprintf(line, sizeof line, "vertex %.9g -%.9g 0", double(value), double(value));
        checkPiece(std::string(line, size), static_cast<std::size_t>(size), false, mismatches);
        if (value < 16777216.0f) {
            size =
                std::snprintf(line, sizeof line, "vertex %f -%f 1", double(value), double(value));
            checkPiece(std::string(line, size), static_cast<std::size_t>(size), false, mismatches);
        }
    });
    EXPECT_EQ(mismatches.count, 0u) << "first: " << mismatches.first;
}

// A vertex line's three numbers are found from one classification of up to 48 bytes after the
// word, then converted field by field; anything unusual goes back to the general reading. The
// lines here meet that at its edges, each at every piece end.
TEST(DecimalText, UnusualVertexLinesReadAsTheReference) {
    const std::string lines[] = {
        "vertex 1.5 -2.25 3",
        "vertex 1.246535e+00 -0.0195797142 49.984459", // the three forms on one line
        "vertex -4.998446E+01 1e-05 -3.40282347e+38",  // E, a short exponent, the largest float
        "vertex\t1\t\t-2  \t 3\r\n",                   // tabs, runs of white space, CR LF
        "vertex \v1\f2\r3",                            // the other white-space bytes
        "vertex 1 2",                                  // too few
        "vertex 1 2 3 4 5",                            // too many
        "vertex 1 2 3junk",
        "vertex 1 2junk 3",
        "vertex 1 x 3",
        "vertex - 2 3",
        "vertex +1 -2 +3",
        "vertex --1 2 3",
        "vertex 1-2 3 4",
        "vertex 1..2 3 4",
        "vertex .5 -.25 3",
        "vertex 5. -2. 3.",
        "vertex 1e5 2E-3 3e+07",
        "vertex 1e123 2 3",
        "vertex 1e 2 3",
        "vertex 1e+ 2 3",
        "vertex 1e-45 2e-38 3e38",
        "vertex 1.0e+5x 2 3",
        "vertex 0x1p3 inf nan",
        "vertex 1234567890123456 2 3",                  // 16 digits
        "vertex 9007199254740993 0.9007199254740993 2", // 16 digits a double cannot hold
        "vertex 123456789012345 -1234567.89012345 0.00000000000001", // 15 digits
        "vertex 0.000000000000001234 1 2",        // past 15 digits with leading zeros
        "vertex 16777217 33554450 3.3554450e+07", // a float midpoint, exactly
        "vertex -0 -0.0 -0.000000e+00",
        std::string("vertex 1 2\0 3", 13),
        std::string("vertex 1 2 3\0 4", 15),
        "vertex 1.00000000000000 2.00000000000000 3.00000000000000", // over 48 bytes
        "vertex                                  1 2 3",             // the numbers past 48 bytes
    };
    Mismatches mismatches;
    for (const std::string& line : lines)
        checkEveryPieceEnd(line, mismatches);
    EXPECT_EQ(mismatches.count, 0u) << "first: " << mismatches.first;
}

// Three numbers of the forms exporters write (%e also with three exponent digits), in every
// combination, after every run of 1 to 17 white-space bytes: each field then ends at every place
// of the three 16-byte loads, and the piece at every byte, across each load's end.
TEST(DecimalText, VertexLinesOfMixedFormsAtEveryOffsetReadAsTheReference) {
    const std::string numbers[] = {
        "1.24653459",   "-0.0195797142", "4.998446e+01", "-1.246535e+00",
        "1.957971e-02", "-9.791213E-05", "49.984459",    "0",
        "-50",          "1e-05",         "-7.5E+3",      "-3.835604e+001"};
    constexpr std::size_t count = std::size(numbers);
    constexpr unsigned runs = 17;
    Mismatches mismatches;
    forEachInParallel(0, count * count * count * runs, [&](std::uint64_t i) {
        std::string line = "vertex" + std::string(1 + i % runs, i % 3 ? ' ' : '\t');
        line += numbers[i / runs % count] + " " + numbers[i / runs / count % count] + " " +
                numbers[i / runs / count / count] + "\n";
        checkEveryPieceEnd(line, mismatches);
    });
    EXPECT_EQ(mismatches.count, 0u) << "first: " << mismatches.first;
}

} // namespace
