#pragma once

#include <array>
#include <cstdio>

#include "FileReport.h"

namespace stlio {

// The outcomes and totals of a run over several files, for the line that ends its text report.
class RunSummary {
public:
    void add(Outcome outcome, long long triangles);

    // "3 files: 2 complete, 1 malformed; 24 triangles after clean-up", outcomes that no file
    // had left out.
    void print(std::FILE* out) const;

private:
    long long files = 0;
    std::array<long long, 5> outcomes{}; // by Outcome
    long long triangles = 0;             // of the complete models, after clean-up
};

} // namespace stlio
