#pragma once

// Lets GoogleTest show a wide string as its UTF-8 text in failure messages.

#include <ostream>

#include <znBase/IString.h>

namespace znString {

inline void PrintTo(const IString& text, std::ostream* out) {
    *out << '"' << text.asMultibyte() << '"';
}

} // namespace znString
