#include "SolidSplit.h"

#include <vector>

#include <fmt/format.h>

#include "TitleText.h"

namespace stlio {

namespace {

constexpr std::size_t solidsListed = 8; // more would bury the rest of the line

std::string solidInWords(const znTranslatorStl::stlSolid& solid) {
    const std::string name =
        solid.name.empty() ? "unnamed" : fmt::format("\"{}\"", escapeUnprintable(solid.name));
    return fmt::format("{} (lines {}-{})", name, solid.firstLine, solid.lastLine);
}

// The reader stops at the first "endsolid" when the first solid's facets were all read; the
// counts of the whole file then disagree with what it stored, and that is the only error.
bool stoppedAfterTheFirst(const std::string& reason) {
    return reason.starts_with("malformed ASCII STL data (number of expected vertices");
}

} // namespace

std::string severalSolidsReason(const std::string& reason,
                                const std::vector<znTranslatorStl::stlSolid>& solids) {
    std::string list;
    for (std::size_t i = 0; i < solids.size() && i < solidsListed; ++i) {
        if (i > 0)
            list += i + 1 == solids.size() ? " and " : ", ";
        list += solidInWords(solids[i]);
    }
    if (solids.size() > solidsListed)
        list += fmt::format(" and {} more", solids.size() - solidsListed);
    const std::string several = fmt::format("the file holds {} solids, {}", solids.size(), list);
    if (stoppedAfterTheFirst(reason))
        return fmt::format("malformed ASCII STL data: {}; the importer reads one solid a file and "
                           "stopped reading at line {}, after the first",
                           several, solids.front().lastLine);
    return fmt::format("{}; {}, and the importer reads one", reason, several);
}

std::string solidShownAs(const std::string& shownAs, int index, const std::string& name) {
    if (name.empty())
        return fmt::format("{}: solid {}", shownAs, index);
    return fmt::format("{}: solid {} \"{}\"", shownAs, index, escapeUnprintable(name));
}

FileReport combineSolids(const std::string& shownAs, std::vector<FileReport> solids) {
    FileReport report;
    report.path = shownAs;
    report.outcome = Outcome::Complete;
    report.classified = true;
    if (!solids.empty() && solids.front().solid)
        report.title = escapeUnprintable(solids.front().solid->name);
    long long failed = 0;
    for (const FileReport& solid : solids) {
        report.trianglesRead += solid.trianglesRead;
        report.verticesRead += solid.verticesRead;
        if (solid.outcome == Outcome::Complete)
            continue;
        ++failed;
        if (exitStatusOf(solid.outcome) > exitStatusOf(report.outcome))
            report.outcome = solid.outcome;
    }
    if (failed > 0)
        report.reason =
            fmt::format("{} of {} solids gave no complete model", failed, solids.size());
    report.solids = std::move(solids);
    return report;
}

} // namespace stlio
