#pragma once

#include <string>
#include <string_view>

namespace stlio {

// C white space (space, tab, line feed, carriage return, form feed, vertical tab), as the reader
// splits words; and `text` without the white space it begins with.
bool isWhiteSpace(char c) noexcept;
std::string_view skipWhiteSpace(std::string_view text) noexcept;
// Whether `word` is `keyword` (small letters) with its ASCII letters in any case, as the reader
// matches its keywords.
bool sameWordIgnoringCase(std::string_view word, std::string_view keyword) noexcept;

// Whether `bytes` is text as an editor shows it: printable UTF-8 and the white space of line
// ends and indents throughout. A sequence cut short by the end of `bytes` counts as text.
bool isText(std::string_view bytes);

// `text` with every byte that is not printable UTF-8 (control bytes, broken sequences) written
// as "\xNN": a title, a solid's name, a line of the file, as one printable line.
std::string escapeUnprintable(std::string_view text);

// A line of the file as a report quotes it: printable, between double quotes, cut on a character
// boundary at 60 bytes and then, or where `goesOn` (the line is longer than `line`), ending in
// "...". A line feed or carriage return ends it.
std::string shownLine(std::string_view line, bool goesOn = false);

} // namespace stlio
