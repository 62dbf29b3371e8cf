#pragma once

#include <string_view>

namespace stlio {

// True when `text` ends in `tail` with ASCII letters in any case ("part.STL" ends in ".stl");
// `tail` is given in lower case. The one test of a file name's extension: the formats the
// writer picks by name and the .stl files a folder's walk takes.
inline bool endsWithIgnoringCase(std::string_view text, std::string_view tail) {
    if (text.size() < tail.size())
        return false;
    for (std::size_t i = 0; i < tail.size(); ++i) {
        const char c = text[text.size() - tail.size() + i];
        if ((c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c) != tail[i])
            return false;
    }
    return true;
}

} // namespace stlio
