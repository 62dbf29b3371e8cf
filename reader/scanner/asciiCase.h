#pragma once

namespace znTranslatorStl {

// True when `text` equals `keyword` with ASCII letters compared without regard to case. Unlike
// strcasecmp it ignores the host's locale, so "SOLID" matches "solid" under every locale and
// no byte outside ASCII ever matches a letter.
inline bool equalsIgnoringCase(const char* text, const char* keyword) noexcept {
    for (;; ++text, ++keyword) {
        char a = *text, b = *keyword;
        if (a >= 'A' && a <= 'Z')
            a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z')
            b = static_cast<char>(b - 'A' + 'a');
        if (a != b)
            return false;
        if (a == '\0')
            return true;
    }
}

} // namespace znTranslatorStl
