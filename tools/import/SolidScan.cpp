/*
 * Finds the solids of an ASCII file by reading it once, line by line, and testing the first word
 * of each line. The line counter and the byte offset advance together before that test, so a range
 * can end on either side of the current line. The flag `open` tells whether the last range still
 * grows.
 */
#include "SolidScan.h"

#include <fstream>
#include <string_view>

namespace stlio {

namespace {

// "C" white space, as the importer splits words.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// Whether `line` starts (after white space) with the word `keyword`, ASCII letters in any
// case; `rest` is what follows the word.
bool startsWithWord(std::string_view line, std::string_view keyword, std::string_view& rest) {
    while (!line.empty() && isSpace(line.front()))
        line.remove_prefix(1);
    if (line.size() < keyword.size())
        return false;
    for (std::size_t i = 0; i < keyword.size(); ++i) {
        const char c = line[i];
        // Only the line's letter is lowered, so `keyword` must be given in lower case.
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c) != keyword[i])
            return false;
    }
    // The word has to end here: "solidity" opens no solid.
    if (line.size() > keyword.size() && !isSpace(line[keyword.size()]))
        return false;
    rest = line.substr(keyword.size());
    return true;
}

} // namespace

std::vector<SolidRange> findSolids(const std::string& path) {
    std::vector<SolidRange> solids;
    std::ifstream in(path, std::ios::binary);
    bool open = false; // the last solid has no "endsolid" yet
    long long lineNumber = 0, offset = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        const long long lineStart = offset;
        // getline drops the line feed, so it is counted back in: "solid a" with its feed is 8
        // bytes, 7 + 1. A last line that ends with the file has none.
        offset += static_cast<long long>(line.size()) + (in.eof() ? 0 : 1);
        std::string_view rest;
        if (startsWithWord(line, "solid", rest)) {
            if (open) {
                solids.back().lastLine = lineNumber - 1;
                solids.back().endByte = lineStart;
            }
            // `rest` points into `line`, which the next getline overwrites, so the name is copied.
            solids.push_back(
                {std::string(trimmed(rest)), lineNumber, lineNumber, lineStart, offset});
            open = true;
        } else if (open) {
            // Extended before the test, so the "endsolid" line belongs to its solid.
            solids.back().lastLine = lineNumber;
            solids.back().endByte = offset;
            open = !startsWithWord(line, "endsolid", rest);
        }
    }
    return solids;
}

} // namespace stlio
