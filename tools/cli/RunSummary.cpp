#include "RunSummary.h"

#include <string>

#include <fmt/format.h>

#include "ReportWords.h"

namespace stlio {

void RunSummary::add(Outcome outcome, long long kept) {
    ++files;
    ++outcomes[static_cast<std::size_t>(outcome)];
    triangles += kept;
}

void RunSummary::print(std::FILE* out) const {
    std::string line = counted(files, "file", "files") + ":";
    const char* separator = " ";
    for (const Outcome outcome : {Outcome::Complete, Outcome::Malformed, Outcome::TooLarge,
                                  Outcome::NotOpened, Outcome::Internal}) {
        if (const long long n = outcomes[static_cast<std::size_t>(outcome)]; n > 0) {
            line += fmt::format("{}{} {}", separator, n, outcomeName(outcome));
            separator = ", ";
        }
    }
    fmt::print(out, "{}; {} after clean-up\n", line, counted(triangles, "triangle", "triangles"));
}

} // namespace stlio
