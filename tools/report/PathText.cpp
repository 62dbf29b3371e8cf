/*
 * Handles text whose bytes may not be valid UTF-8, and bytes that must travel as text.
 * sequenceLength() judges one multi-byte character at a time; printablePath() uses it to decide
 * what to show and what to escape, and isUtf8() to accept or reject a whole string. base64()
 * stands apart and encodes arbitrary bytes.
 */
#include "PathText.h"

#include <algorithm>

#include <fmt/format.h>

namespace stlio {

// Gives the length of the character at the start of `text`, or 0 if it is malformed or cut off.
// The text must not be empty, and an ASCII byte also gives 0, so callers deal with those first.
// Without `controls`, U+0080 to U+009F are refused too: c2 85 gives 0, c2 a0 gives 2.
std::size_t sequenceLength(std::string_view text, bool controls) {
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    unsigned char min = 0x80, max = 0xbf; // the range of the second byte
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        if (lead == 0xc2 && !controls)
            min = 0xa0;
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
            max = 0x8f; // nothing beyond U+10FFFF
    } else {
        return 0;
    }
    if (text.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Only the second byte has a narrowed range; later ones may be anything from 0x80 to 0xbf.
        if (byte < (i == 1 ? min : 0x80) || byte > (i == 1 ? max : 0xbf))
            return 0;
    }
    return length;
}

std::string printablePath(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte < 0x7f) {
            out.push_back(text[i++]);
        } else if (const std::size_t n = byte >= 0x80 ? sequenceLength(text.substr(i), false) : 0;
                   n > 0) {
            out.append(text.substr(i, n));
            i += n;
        } else {
            // Escapes one byte and tries again at the next, so a bad byte does not swallow a good
            // character after it. A line feed becomes \x0a.
            out += fmt::format("\\x{:02x}", byte);
            ++i;
        }
    }
    return out;
}

bool isUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            // Control characters count as valid here, in ASCII and, through `true`, above it.
            ++i;
        } else if (const std::size_t n = sequenceLength(text.substr(i), true); n > 0) {
            i += n;
        } else {
            return false;
        }
    }
    return true;
}

std::string base64(std::string_view bytes) {
    static constexpr char digits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Sized once and written in place: the page's pictures and meshes are megabytes of it.
    std::string out((bytes.size() + 2) / 3 * 4, '=');
    char* to = out.data();
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3, to += 4) {
        const unsigned value = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
        to[0] = digits[value >> 18];
        to[1] = digits[(value >> 12) & 0x3f];
        to[2] = digits[(value >> 6) & 0x3f];
        to[3] = digits[value & 0x3f];
    }
    if (const std::size_t n = bytes.size() - i; n > 0) {
        // One or two bytes are left, and the '=' signs already in place serve as padding: the
        // single byte "M" (0x4d) sets two digits and gives "TQ==".
        const unsigned value = byte(i) << 16 | (n > 1 ? byte(i + 1) << 8 : 0u);
        to[0] = digits[value >> 18];
        to[1] = digits[(value >> 12) & 0x3f];
        if (n > 1)
            to[2] = digits[(value >> 6) & 0x3f];
    }
    return out;
}

} // namespace stlio
