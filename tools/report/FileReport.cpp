/*
 * Turns an import's outcome into an exit status and into a word for the report. The forms that
 * take a whole report build on those that take a bare outcome, and add what only the report knows:
 * its solids, files it failed to write, and whether it stands for an empty solid.
 */
#include "FileReport.h"

#include <algorithm>

namespace stlio {

ExitStatus exitStatusOf(Outcome outcome) noexcept {
    switch (outcome) {
    case Outcome::Complete:
        return exitComplete;
    case Outcome::NotOpened:
        return exitNotOpened;
    case Outcome::Malformed:
        return exitMalformed;
    case Outcome::TooLarge:
    case Outcome::Internal:
        return exitInternal;
    }
    return exitInternal;
}

ExitStatus exitStatusOf(const FileReport& report) noexcept {
    ExitStatus status = exitStatusOf(report.outcome);
    // Recursion with max works because the statuses rise with severity: a malformed solid (2)
    // outweighs an unwritten output (1).
    for (const FileReport& solid : report.solids)
        status = std::max(status, exitStatusOf(solid));
    if (report.output && !report.output->failure.empty())
        status = std::max(status, exitNotOpened);
    if (report.picture && !report.picture->failure.empty())
        status = std::max(status, exitNotOpened);
    return status;
}

const char* outcomeName(Outcome outcome) noexcept {
    switch (outcome) {
    case Outcome::Complete:
        return "complete";
    case Outcome::NotOpened:
        return "not opened";
    case Outcome::Malformed:
        return "malformed";
    case Outcome::TooLarge:
        return "too large";
    case Outcome::Internal:
        return "internal error";
    }
    return "internal error";
}

const char* outcomeName(const FileReport& report) noexcept {
    // Tested first, because an empty solid's outcome is Complete and would read "complete".
    if (report.solid && report.solid->empty)
        return "empty";
    return outcomeName(report.outcome);
}

} // namespace stlio
