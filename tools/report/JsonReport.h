#pragma once

#include <cstdio>
#include <vector>

#include <nlohmann/json.hpp>

#include "FileReport.h"
#include "StlOptions.h"

namespace stlio {

// One file as a JSON object; the tree goes in only when `withTree` is set.
nlohmann::ordered_json fileToJson(const FileReport& report, bool withTree);

// The whole run as one JSON document: the tool, the options used, one object per file and the
// exit status.
nlohmann::ordered_json runToJson(const StlOptions& options,
                                 const std::vector<nlohmann::ordered_json>& files, int exitStatus);

// Writes `document` with two-space indents; bytes that are not UTF-8 (in a legacy path or an
// ASCII header) come out as U+FFFD.
void printJson(std::FILE* out, const nlohmann::ordered_json& document);

} // namespace stlio
