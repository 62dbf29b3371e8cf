#pragma once

#include <array>
#include <cstdio>
#include <optional>

#include "FileReport.h"

namespace stlio {

// The outcomes and totals of a run over several files, for the line that ends its text report.
class RunSummary {
public:
    // `writes`: the run writes its meshes (--output), so the summary counts them.
    explicit RunSummary(bool writes = false) : writes(writes) {}

    // A file's outcome and triangles, and with `output`, whether its mesh was written.
    void add(Outcome outcome, long long triangles, std::optional<bool> written = std::nullopt);

    // "3 files: 2 complete, 1 malformed; 24 triangles after clean-up", outcomes that no file
    // had left out; when the run writes, "; 2 meshes written" and ", 1 not written" where one
    // could not be.
    void print(std::FILE* out) const;

private:
    bool writes;
    long long files = 0;
    std::array<long long, 5> outcomes{}; // by Outcome
    long long triangles = 0;             // of the complete models, after clean-up
    long long written = 0, notWritten = 0;
};

} // namespace stlio
