#pragma once

#include <string>
#include <string_view>

namespace stlio {

// The title a file gives itself, as one printable line. For a binary file: its 80 title bytes,
// trailing zeros and spaces trimmed. For an ASCII file: the name on its "solid" line. Bytes
// that are not printable UTF-8 (control bytes, broken sequences) come out as "\xNN".
std::string binaryTitle(std::string_view titleBytes);
std::string asciiTitle(std::string_view firstBytes);

// Whether `bytes` is text as an editor shows it: printable UTF-8 and the white space of line
// ends and indents throughout. A sequence cut short by the end of `bytes` counts as text.
bool isText(std::string_view bytes);

// `text` with every byte that is not printable UTF-8 written as "\xNN".
std::string escapeUnprintable(std::string_view text);

} // namespace stlio
