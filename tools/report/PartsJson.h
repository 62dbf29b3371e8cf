#pragma once

// What the JSON report says of the mesh written out (--output) and of the solids imported one
// by one (--split-solids).

#include <nlohmann/json.hpp>

#include "FileReport.h"

namespace stlio {

// The object "output": where the mesh went, in which format, which shells were turned.
nlohmann::ordered_json outputToJson(const OutputRecord& output);
// The array "solids": each solid's place and name, then its report as a file's.
nlohmann::ordered_json solidsToJson(const FileReport& report, bool withTree);

} // namespace stlio
