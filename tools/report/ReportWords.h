#pragma once

#include <string>
#include <string_view>

namespace stlio {

// Wording the report's lines share.

// `count` and the noun that goes with it: "1 triangle", "0 triangles", "2 vertices".
std::string counted(long long count, std::string_view one, std::string_view many);

// `printable` (a text whose unprintable bytes are written as "\xNN") between double quotes, as
// a JSON string shows it: a quote as \" and a backslash as \\, but for the backslash that
// begins an "\xNN" escape.
std::string quoted(std::string_view printable);

} // namespace stlio
