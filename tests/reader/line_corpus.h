#pragma once

// Generated text for the differential tests of the fast ASCII scanning: numbers in every form
// that %f may meet, "vertex" lines built from them, and whole files of lines, blank lines, long
// lines, CR LF ends, zero bytes and byte soup; small solids and the changes broken files show.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace stltest {

// Numbers that the fast path must refuse or that sit on its edges.
inline const std::vector<std::string>& edgeNumbers() {
    static const std::vector<std::string> numbers{
        // plain forms
        "0",
        "-0",
        "+0",
        "1",
        "-1",
        "+1.5",
        ".5",
        "-.5",
        "5.",
        "5.e3",
        "1e5",
        "1E5",
        "1e+5",
        "1e-5",
        "000123",
        "00.001",
        "1.5.3",
        "1e5e3",
        "1e5.5",
        "1.5,2.5",
        "12345678901234567890",
        // 20 digits with a point: the vertex line path takes 15 at most, and the float is
        // 1844674.38
        "1844674.4073709551621",
        "-0.00000000000000012345678",
        "0.000000000000000000000000000000000000000000001",
        "1234567.5",
        "16777217",
        "3.4028235e38",
        "3.40282356e38",
        "3.4028236e38",
        "1e39",
        "-1e39",
        "1e-38",
        "1e-40",
        "1.4e-45",
        "7e-46",
        "7.0064923216240862e-46",
        "1e-46",
        "2e-45",
        // %e with three exponent digits, as some exporters write it, and at the float's ends
        "-3.835604e+001",
        "9.184548e-015",
        "3.402823e+038",
        "3.402824e+038",
        "1.175494e-038",
        "1.401298e-045",
        "1.000000e+100",
        "1.000000e-100",
        "1.5e+0001",
        "1e99999",
        "1e-99999",
        "0e99999",
        "123e",
        "1e",
        "1e+",
        "1e-",
        "1E",
        "1.e",
        "-1e+x",
        "1e++5",
        // forms without digits
        ".",
        "-",
        "+",
        "-.",
        "+.",
        ".e5",
        "e5",
        "-e5",
        "--1",
        "+-1",
        "-+1",
        // hexadecimal
        "0x1p3",
        "0X1.8P-2",
        "-0x1.fffffep127",
        "0x1p-149",
        "0x1p128",
        "0x",
        "0X",
        "0xg",
        "0x.p1",
        "0x.8",
        "0x1p",
        "0x1p+",
        "00x1",
        "0xp1",
        "-0x",
        "0x1.8",
        "0xABCp-3",
        // inf and nan
        "inf",
        "INF",
        "-inf",
        "+Inf",
        "infinity",
        "-Infinity",
        "INFINITY",
        "infin",
        "infinit",
        "infx",
        "infinityx",
        "in",
        "i",
        "nan",
        "NaN",
        "-nan",
        "+NAN",
        "nan(123)",
        "nan()",
        "na",
        "n",
        "nanx",
        "-i",
        "-n",
        // junk
        "x",
        "abc",
        "1x",
        "1.5abc",
        ",",
        "1,",
        "\x80",
        "\xa0"
        "1",
        "1\xa0",
    };
    return numbers;
}

class LineCorpus {
public:
    explicit LineCorpus(std::uint32_t seed) : random(seed) {}

    // 0 to n - 1; 0 when n < 1.
    int pick(int n) { return n < 2 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(random); }
    bool chance(int percent) { return pick(100) < percent; }

    // A float chosen across the whole range, written in one of the forms exporters use, or a
    // decimal that lies exactly halfway between two floats (the rounding tie-breaks).
    std::string number() {
        if (chance(15))
            return edgeNumbers()[pick(static_cast<int>(edgeNumbers().size()))];
        std::uint32_t bits = static_cast<std::uint32_t>(random());
        if (chance(70)) // mostly the magnitudes of real models
            bits = (bits & 0x807FFFFFu) | (static_cast<std::uint32_t>(110 + pick(40)) << 23);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value))
            value = 1.0f;
        char text[96];
        switch (pick(8)) {
        case 0:
            std::snprintf(text, sizeof text, "%e", value);
            break;
        case 1:
            std::snprintf(text, sizeof text, "%E", value);
            break;
        case 2:
            std::snprintf(text, sizeof text, "%g", value);
            break;
        case 3:
            std::snprintf(text, sizeof text, "%.9g", value);
            break;
        case 4:
            std::snprintf(text, sizeof text, "%f", value);
            break;
        case 5:
            std::snprintf(text, sizeof text, "%.3f", value);
            break;
        case 6: {
            // Halfway between value and the next float up: exactly representable in double.
            const double next = std::nextafter(value, INFINITY);
            std::snprintf(text, sizeof text, "%.17g",
                          (static_cast<double>(value) + static_cast<double>(next)) / 2);
            break;
        }
        default:
            std::snprintf(text, sizeof text, "%.*e", pick(12), value);
            break;
        }
        const bool plus = chance(5) && text[0] != '-';
        return std::string(plus ? "+" : "") + text;
    }

    std::string space() {
        static const char* const spaces[] = {" ",    " ",  " ",  "  ", "\t",
                                             " \t ", "\v", "\f", "\r", "      "};
        return spaces[pick(10)];
    }

    std::string keyword() {
        static const char* const words[] = {
            "solid", "facet",  "outer",   "vertex",      "endloop",  "endfacet",  "endsolid",
            "loop",  "normal", "vertex1", "facetnormal", "verte",    "endsolidx", "x",
            "SOLID", "VERTEX", "Facet",   "EndLoop",     "ENDFACET", "endSolid",  "vErTeX"};
        return words[pick(21)];
    }

    std::string lineEnd() {
        const int k = pick(20);
        return k < 14 ? "\n" : k < 18 ? "\r\n" : k < 19 ? "\n\n" : "\r";
    }

    // A "vertex" line: indentation, the word, zero to five numbers, optional junk.
    std::string vertexLine() {
        std::string line = chance(80) ? "      " : space();
        line += chance(85) ? "vertex" : keyword();
        const int numbers = chance(80) ? 3 : pick(6);
        for (int i = 0; i < numbers; ++i)
            line += (chance(95) ? space() : std::string()) + number();
        if (chance(10))
            line += space() + (chance(50) ? number() : keyword());
        if (chance(3))
            line.insert(static_cast<std::size_t>(pick(static_cast<int>(line.size()) + 1)), 1, '\0');
        return line + lineEnd();
    }

    // Any line a broken or odd file may hold.
    std::string anyLine() {
        switch (pick(10)) {
        case 0:
        case 1:
        case 2:
            return vertexLine();
        case 3:
            return chance(50) ? "\n" : space() + lineEnd();
        case 4: { // long: split into pieces of 79
            std::string line = space() + keyword();
            const int extra = 60 + pick(200);
            while (static_cast<int>(line.size()) < extra)
                line += space() + number();
            return line + lineEnd();
        }
        case 5:
            return soup(1 + pick(120));
        default: {
            std::string line = space() + keyword();
            if (chance(50))
                line += std::string(" ") + keyword();
            return line + lineEnd();
        }
        }
    }

    // Bytes drawn with a bias to those that the scanning treats specially.
    std::string soup(int length) {
        static const char special[] = "0123456789.eE+-xXpPinfatyINFATYd \t\v\f\r\n\n\n";
        std::string out;
        for (int i = 0; i < length; ++i) {
            if (chance(70))
                out += special[pick(sizeof special - 1)];
            else
                out += static_cast<char>(pick(256));
        }
        return out;
    }

    // A file of `lines` lines of every kind; it may end without a line feed.
    std::string file(int lines) {
        std::string out;
        for (int i = 0; i < lines; ++i)
            out += anyLine();
        if (chance(30) && !out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    }

    std::mt19937 random;
};

// A small solid in exporters' layout, its numbers in every form the corpus makes.
inline std::string solidText(stltest::LineCorpus& corpus, int facets) {
    std::string out = "solid part\n";
    for (int f = 0; f < facets; ++f) {
        out += "  facet normal 0 0 1\n    outer loop\n";
        for (int v = 0; v < 3; ++v)
            out += "      vertex " + corpus.number() + " " + corpus.number() + " " +
                   corpus.number() + "\n";
        out += "    endloop\n  endfacet\n";
    }
    return out + "endsolid part\n";
}

// One random change of the kind broken files show.
inline std::string mutated(stltest::LineCorpus& corpus, std::string text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::size_t stop = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(start, stop - start));
        start = stop;
    }
    if (lines.empty())
        return corpus.file(2);
    const auto at = [&] {
        return static_cast<std::size_t>(corpus.pick(static_cast<int>(lines.size())));
    };
    switch (corpus.pick(10)) {
    case 0:
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at()));
        break;
    case 1: {
        const std::size_t k = at();
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(k), lines[k]);
        break;
    }
    case 2:
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at()), corpus.anyLine());
        break;
    case 3:
        lines[at()] = corpus.anyLine();
        break;
    case 4:
        for (std::string& line : lines)
            if (!line.empty() && line.back() == '\n')
                line.insert(line.size() - 1, "\r");
        break;
    default: {
        std::string joined;
        for (const std::string& line : lines)
            joined += line;
        if (corpus.chance(50))
            joined.resize(
                static_cast<std::size_t>(corpus.pick(static_cast<int>(joined.size()) + 1)));
        else
            joined += corpus.chance(50) ? text : corpus.file(3);
        return joined;
    }
    }
    std::string joined;
    for (const std::string& line : lines)
        joined += line;
    return joined;
}

} // namespace stltest
