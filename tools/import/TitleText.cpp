#include "TitleText.h"

#include <fmt/format.h>

#include "ReportWords.h"

namespace stlio {

namespace {

// The length of the well-formed UTF-8 sequence at the start of `text`, 0 when there is none.
std::size_t utf8Length(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    unsigned char min = 0x80, max = 0xbf; // the range of the second byte
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        if (lead == 0xe0)
            min = 0xa0; // no overlong forms
        if (lead == 0xed)
            max = 0x9f; // no surrogates
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        if (lead == 0xf0)
            min = 0x90;
        if (lead == 0xf4)
            max = 0x8f;
    } else {
        return 0;
    }
    if (text.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < (i == 1 ? min : 0x80) || byte > (i == 1 ? max : 0xbf))
            return 0;
    }
    // C1 controls (U+0080 to U+009F) print nothing either.
    if (lead == 0xc2 && static_cast<unsigned char>(text[1]) < 0xa0)
        return 0;
    return length;
}

} // namespace

bool isWhiteSpace(char c) noexcept {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::string_view skipWhiteSpace(std::string_view text) noexcept {
    while (!text.empty() && isWhiteSpace(text.front()))
        text.remove_prefix(1);
    return text;
}

std::string escapeUnprintable(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte < 0x7f) {
            out.push_back(text[i++]);
        } else if (const std::size_t n = byte >= 0x80 ? utf8Length(text.substr(i)) : 0; n > 0) {
            out.append(text.substr(i, n));
            i += n;
        } else {
            out += fmt::format("\\x{:02x}", byte);
            ++i;
        }
    }
    return out;
}

std::string shownLine(std::string_view line, bool goesOn) {
    constexpr std::size_t shown = 60; // bytes; a longer line is cut
    if (const std::size_t end = line.find_first_of("\r\n"); end != std::string_view::npos) {
        line = line.substr(0, end);
        goesOn = false;
    }
    if (line.size() > shown) {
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
        } else if (const std::size_t n = byte >= 0x80 ? utf8Length(bytes.substr(i)) : 0; n > 0) {
            i += n;
        } else {
            // A lead byte whose sequence the end cut: what follows it is all continuation bytes.
            const std::size_t wanted = byte >= 0xf0 ? 4 : byte >= 0xe0 ? 3 : byte >= 0xc2 ? 2 : 0;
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
