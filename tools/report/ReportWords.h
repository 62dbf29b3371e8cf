#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace stlio {

// Wording the report's lines share.

// `count` and the noun that goes with it: "1 triangle", "0 triangles", "2 vertices".
std::string counted(long long count, std::string_view one, std::string_view many);

// One fact of a text report: "  WHAT            VALUE", the values in a column.
void printFact(std::FILE* out, std::string_view what, std::string_view value);

// Where a solid of a file of several is, as a list of them names it: its printable name
// between quotes, or "unnamed", and its lines ("\"wing\" (lines 1-30)").
std::string solidInWords(std::string_view printableName, long long firstLine, long long lastLine);

// `printable` (a text whose unprintable bytes are written as "\xNN") between double quotes, as
// a JSON string shows it: a quote as \" and a backslash as \\, but for the backslash that
// begins an "\xNN" escape.
std::string quoted(std::string_view printable);

// The shortest decimal that reads back as `value`, as text ("1e-05") and as the double that
// text reads as (1e-05, not the 9.999999747378752e-06 the float widens to).
std::string floatText(float value);
double floatDecimal(float value);

} // namespace stlio
