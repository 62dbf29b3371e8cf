#pragma once

#include <cstdio>
#include <string>

#include "FileReport.h"

namespace stlio {

struct ImportSettings {
    // Where to show the clean-up's progress for large files; null for nowhere.
    std::FILE* progressTerminal = nullptr;
    long long progressMinBytes = 8LL << 20;
};

// Imports one file through the library with the "stl" option group that is installed now, and
// reports what came of it. Never throws; a failure is an outcome of the report.
FileReport importFile(const std::string& path, const ImportSettings& settings);

} // namespace stlio
