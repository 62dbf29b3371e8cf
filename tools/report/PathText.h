#pragma once

// A path as the report shows it: escaped on one line in text, byte for byte in JSON.

#include <cstddef>
#include <string>
#include <string_view>

namespace stlio {

// The length of the well-formed UTF-8 sequence of two bytes or more at the start of `text`, 0
// where there is none; C1 controls (U+0080 to U+009F) count only with `controls`.
std::size_t sequenceLength(std::string_view text, bool controls);

// `text` as one printable line: every byte that is not printable UTF-8 (control bytes, a line
// feed included, C1 controls and bytes of no well-formed sequence) written as "\xNN", the rest as
// it is. For paths, and the lines of the importer that name them, in the text report.
std::string printablePath(std::string_view text);

// Whether `text` is well-formed UTF-8, which a JSON string holds byte for byte.
bool isUtf8(std::string_view text);

// `bytes` in base64 (RFC 4648, with padding): how JSON holds a path that is not UTF-8.
std::string base64(std::string_view bytes);

} // namespace stlio
