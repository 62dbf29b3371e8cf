/*
 * Holds the small wording functions that the report's lines share, each a plain conversion from
 * values to text except printFact, which writes its line to a stream.
 */
#include "ReportWords.h"

#include <charconv>

#include <fmt/format.h>

namespace stlio {

std::string counted(long long count, std::string_view one, std::string_view many) {
    return fmt::format("{} {}", count, count == 1 ? one : many);
}

void printFact(std::FILE* out, std::string_view what, std::string_view value) {
    // The name is padded to 16 columns behind two spaces, so values start in column 19; a longer
    // name is not cut but pushes its value to the right.
    fmt::print(out, "  {:<16}{}\n", what, value);
}

std::string solidInWords(std::string_view printableName, long long firstLine, long long lastLine) {
    const std::string name =
        printableName.empty() ? std::string("unnamed") : fmt::format("\"{}\"", printableName);
    return fmt::format("{} (lines {}-{})", name, firstLine, lastLine);
}

std::string floatText(float value) {
    // The shortest form that reads back, fixed or with an exponent, whichever is shorter.
    char text[32];
    // to_chars writes no terminating zero, so the string is built from the end pointer it returns.
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

double floatDecimal(float value) {
    const std::string text = floatText(value);
    double decimal = value;
    std::from_chars(text.data(), text.data() + text.size(), decimal);
    return decimal;
}

std::string quoted(std::string_view printable) {
    const auto isHex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
    std::string out = "\"";
    for (std::size_t i = 0; i < printable.size(); ++i) {
        const char c = printable[i];
        // An escape such as \x1b keeps its single backslash, while C:\dir becomes C:\\dir. Only
        // lower-case hex digits count, and the length test keeps the look-ahead inside the text.
        const bool escape = c == '\\' && i + 3 < printable.size() && printable[i + 1] == 'x' &&
                            isHex(printable[i + 2]) && isHex(printable[i + 3]);
        if (c == '"' || (c == '\\' && !escape))
            out.push_back('\\');
        out.push_back(c);
    }
    return out + "\"";
}

} // namespace stlio
