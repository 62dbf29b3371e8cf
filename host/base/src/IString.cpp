/*
 * Converts between UTF-8 bytes and wide text so that any byte sequence survives the round trip.
 * Decoding tests one sequence at a time and keeps each byte it cannot accept as a code point of
 * its own; encoding recognises that range and emits the single byte again. The wide text is the
 * master copy, and the multibyte cache only owns the storage behind the pointer handed out.
 */
#include <znBase/IString.h>

#include <cstring>

namespace znString {

namespace {

// Code points that stand for a byte that was not part of valid UTF-8.
constexpr wchar_t escapeBase = 0xDC00;

bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Length of the valid UTF-8 sequence at s (n bytes left), or 0 when it is not one.
std::size_t sequenceLength(const unsigned char* s, std::size_t n, char32_t& cp) {
    const unsigned char c = s[0];
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    std::size_t len;
    char32_t min;
    // min is the smallest value that needs this length: C0 AF decodes to 0x2F, below 0x80, and if
    // accepted would encode back as one byte instead of two.
    if ((c & 0xE0) == 0xC0) {
        len = 2, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4, cp = c & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (len > n)
        return 0;
    for (std::size_t i = 1; i < len; ++i) {
        if (!isContinuation(s[i]))
            return 0;
        // Each continuation byte adds six low bits: C3 A9 starts as 0x03 and gives (0x03 << 6) |
        // 0x29 = 0xE9.
        cp = (cp << 6) | (s[i] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not valid UTF-8.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

void encodeUTF8(char32_t cp, std::string& out) {
    // Tested before the three-byte branch, which would turn the escape U+DCE9 into ED B3 A9
    // instead of the byte E9.
    if (cp >= static_cast<char32_t>(escapeBase + 0x80) &&
        cp <= static_cast<char32_t>(escapeBase + 0xFF)) {
        out.push_back(static_cast<char>(cp - escapeBase));
    } else if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp <= 0x10FFFF) {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.append("\xEF\xBF\xBD"); // not a code point: U+FFFD
    }
}

} // namespace

IString::IString(const char* utf8) : IString(fromUTF8(utf8, utf8 ? std::strlen(utf8) : 0)) {}

IString& IString::operator=(const IString& other) {
    if (this != &other) {
        data = other.data;
        multibyte.clear();
    }
    return *this;
}

IString& IString::operator=(IString&& other) noexcept {
    if (this != &other) {
        data = std::move(other.data);
        multibyte.clear();
    }
    return *this;
}

IString IString::fromUTF8(const char* utf8, std::size_t length) {
    IString result;
    if (!utf8)
        return result;
    const auto* s = reinterpret_cast<const unsigned char*>(utf8);
    result.data.reserve(length);
    for (std::size_t i = 0; i < length;) {
        char32_t cp;
        std::size_t len = sequenceLength(s + i, length - i, cp);
        if (len == 0) {
            // Only this byte is escaped and decoding resumes at the next, so in E9 61 62 the E9
            // becomes U+DCE9 and both letters survive. The byte is at least 0x80, since lower ones
            // always decode.
            result.data.push_back(static_cast<wchar_t>(escapeBase + s[i]));
            ++i;
        } else {
            result.data.push_back(static_cast<wchar_t>(cp));
            i += len;
        }
    }
    return result;
}

IString& IString::append(const wchar_t* text) {
    if (text)
        data.append(text);
    return *this;
}

IString& IString::append(const IString& text) {
    data.append(text.data);
    return *this;
}

const char* IString::asMultibyte(Encoding, bool* lossy) const {
    if (lossy)
        *lossy = false;
    // Rebuilt in full on every call, so append() need not clear it.
    multibyte.clear();
    multibyte.reserve(data.size());
    for (wchar_t wc : data)
        encodeUTF8(static_cast<char32_t>(wc), multibyte);
    return multibyte.c_str();
}

} // namespace znString
