#pragma once

#include <cstdio>
#include <string>

#include "FileReport.h"

namespace stlio {

struct ImportSettings {
    // Where to show the reading's and the clean-up's progress for large files; null for
    // nowhere.
    std::FILE* progressTerminal = nullptr;
    long long progressMinBytes = 8LL << 20;
    // The merge is on: collapsed triangles and vanished vertices are the tolerance's doing.
    bool merging = true;
    float tolerance = 0.0f;
};

// Imports one file through the library with the "stl" option group that is installed now, and
// reports what came of it. Never throws; a failure is an outcome of the report.
// `shownAs`, when not empty, names the file in the report in place of `path` (the log lines
// and the tree included): "<stdin>" for the copy of standard input.
FileReport importFile(const std::string& path, const ImportSettings& settings,
                      const std::string& shownAs = {});

} // namespace stlio
