/*
 * Gathers outcomes, triangles and written meshes file by file through add, then print turns the
 * totals into one line.
 */
#include "RunSummary.h"

#include <string>

#include <fmt/format.h>

#include "ReportWords.h"

namespace stlio {

void RunSummary::add(Outcome outcome, long long kept, std::optional<bool> wasWritten) {
    ++files;
    ++outcomes[static_cast<std::size_t>(outcome)];
    triangles += kept;
    // An empty optional counts as neither; only a present false raises `notWritten`.
    if (wasWritten)
        ++(*wasWritten ? written : notWritten);
}

void RunSummary::print(std::FILE* out) const {
    std::string line = counted(files, "file", "files") + ":";
    const char* separator = " ";
    // This list sets the order shown; an outcome missing from it would be counted in `files` but
    // not named.
    for (const Outcome outcome : {Outcome::Complete, Outcome::Malformed, Outcome::TooLarge,
                                  Outcome::NotOpened, Outcome::Internal}) {
        if (const long long n = outcomes[static_cast<std::size_t>(outcome)]; n > 0) {
            line += fmt::format("{}{} {}", separator, n, outcomeName(outcome));
            separator = ", ";
        }
    }
    line += fmt::format("; {} after clean-up", counted(triangles, "triangle", "triangles"));
    // Shown even at 0 written, unlike the count below.
    if (writes)
        line += "; " + counted(written, "mesh written", "meshes written");
    if (notWritten > 0)
        line += fmt::format(", {} not written", notWritten);
    fmt::print(out, "{}\n", line);
}

} // namespace stlio
