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

} // namespace

bool stoppedAfterTheFirst(const znTranslatorStl::stlFacts& facts) {
    using znTranslatorStl::stlFailure;
    if (facts.solids.size() < 2 || (facts.failure != stlFailure::verticesDiffer &&
                                    facts.failure != stlFailure::trianglesDiffer))
        return false;
    const znTranslatorStl::stlSolid& first = facts.solids.front();
    return facts.failureByte >= 0 &&
           static_cast<std::uint64_t>(facts.failureByte) >= first.firstByte &&
           static_cast<std::uint64_t>(facts.failureByte) < first.endByte &&
           facts.failureLine >= first.lastLine;
}

std::string severalSolidsReason(const std::string& reason, const znTranslatorStl::stlFacts& facts) {
    const std::vector<znTranslatorStl::stlSolid>& solids = facts.solids;
    std::string list;
    for (std::size_t i = 0; i < solids.size() && i < solidsListed; ++i) {
        if (i > 0)
            list += i + 1 == solids.size() ? " and " : ", ";
        list += solidInWords(solids[i]);
    }
    if (solids.size() > solidsListed)
        list += fmt::format(" and {} more", solids.size() - solidsListed);
    const std::string several = fmt::format("the file holds {} solids, {}", solids.size(), list);
    if (stoppedAfterTheFirst(facts))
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
