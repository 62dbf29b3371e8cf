/*
 * Helpers that match words of STL text and make pieces of an input fit to print in a report. The
 * matching ones work on views without copying and use fixed ASCII rules, so the locale has no say.
 * Lines for display are cut first and escaped afterwards, so the length limit applies to the
 * input's own bytes.
 */
#include "TitleText.h"

#include <fmt/format.h>

#include "PathText.h"
#include "ReportWords.h"

namespace stlio {

bool isWhiteSpace(char c) noexcept {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::string_view skipWhiteSpace(std::string_view text) noexcept {
    while (!text.empty() && isWhiteSpace(text.front()))
        text.remove_prefix(1);
    return text;
}

bool sameWordIgnoringCase(std::string_view word, std::string_view keyword) noexcept {
    if (word.size() != keyword.size())
        return false;
    // Setting bit 0x20 lowers a letter: 'F' (0x46) becomes 'f' (0x66). Keywords must therefore be
    // lower-case letters, which no byte but the letter itself can match.
    for (std::size_t i = 0; i < word.size(); ++i)
        if ((word[i] | 0x20) != keyword[i])
            return false;
    return true;
}

std::string escapeUnprintable(std::string_view text) {
    return printablePath(text);
}

std::string shownLine(std::string_view line, bool goesOn) {
    constexpr std::size_t shown = 60; // bytes; a longer line is cut
    // A line end within the bytes proves the line is whole.
    if (const std::size_t end = line.find_first_of("\r\n"); end != std::string_view::npos) {
        line = line.substr(0, end);
        goesOn = false;
    }
    if (line.size() > shown) {
        // If bytes 59 and 60 form one character, byte 60 is a continuation byte and the cut moves
        // back to 59.
        std::size_t keep = shown;
        while (keep > 0 && (static_cast<unsigned char>(line[keep]) & 0xc0) == 0x80)
            --keep; // not inside a UTF-8 sequence
        line = line.substr(0, keep);
        goesOn = true;
    }
    return quoted(escapeUnprintable(line)) + (goesOn ? "..." : "");
}

bool isText(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if ((byte >= 0x20 && byte < 0x7f) || isWhiteSpace(bytes[i])) {
            ++i;
        } else if (const std::size_t n = byte >= 0x80 ? sequenceLength(bytes.substr(i), false) : 0;
                   n > 0) {
            i += n;
        } else {
            // A lead byte whose sequence the end cut: what follows it is all continuation bytes.
            const std::size_t wanted = byte >= 0xf0 ? 4 : byte >= 0xe0 ? 3 : byte >= 0xc2 ? 2 : 0;
            // A sample ending in E2 82 still passes: the lead byte wants 3 bytes and 2 are left.
            // With all 3 present, the sequence was simply invalid.
            if (wanted == 0 || bytes.size() - i >= wanted)
                return false;
            for (std::size_t k = i + 1; k < bytes.size(); ++k)
                if ((static_cast<unsigned char>(bytes[k]) & 0xc0) != 0x80)
                    return false;
            return true;
        }
    }
    return true;
}

} // namespace stlio
