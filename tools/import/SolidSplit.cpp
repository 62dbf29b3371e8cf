/*
 * Explains a file of several ASCII solids and merges the reports of solids imported one by one.
 * Text outside the solids is read back from the open descriptor as a list of stretches, and both
 * the reason for a failed import and the combined report draw on that list. A stretch with facet
 * lines counts as lost geometry there, while other text earns at most a warning. Solids are
 * numbered from 1 in all wording.
 */
#include "SolidSplit.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <fmt/format.h>

#include "PartsReport.h"
#include "ReportWords.h"
#include "SourceText.h"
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
    // The sign is tested before the cast, which would turn a negative position into a huge one.
    return facts.failureByte >= 0 &&
           static_cast<std::uint64_t>(facts.failureByte) >= first.firstByte &&
           static_cast<std::uint64_t>(facts.failureByte) < first.endByte &&
           facts.failureLine >= first.lastLine;
}

// Solids give their bytes relative to the start of the STL data, so `offset` is added for every
// read. A solid that is not closed has no stretch looked at after it.
std::vector<OutsideText> textOutsideSolids(int descriptor, std::uint64_t offset,
                                           const znTranslatorStl::stlFacts& facts) {
    const std::vector<znTranslatorStl::stlSolid>& solids = facts.solids;
    std::vector<OutsideText> outside;
    if (solids.empty() || descriptor < 0)
        return outside;
    const auto look = [&](std::uint64_t begin, std::uint64_t end, long long line,
                          std::string where) {
        // Solids that touch leave nothing to read.
        if (begin >= end)
            return;
        // UINT64_MAX means "to the end of the file" and is passed on unchanged, as adding `offset`
        // would wrap it round to a small number.
        const TextLines lines = scanLines(descriptor, offset + begin,
                                          end == UINT64_MAX ? UINT64_MAX : offset + end, line);
        // No line holds more than white space, so the stretch is not reported.
        if (lines.firstLine == 0)
            return;
        outside.push_back({lines.firstLine, lines.lastLine, lines.facets, lines.facetLines,
                           std::move(where), shownLine(lines.firstText, lines.firstTextGoesOn)});
    };
    // The line a stretch after a solid begins in: the next, where the solid's last piece ended
    // with its line feed.
    const auto lineAfter = [&](const znTranslatorStl::stlSolid& solid) {
        const std::string last = readBytes(descriptor, offset + solid.endByte - 1, 1);
        return solid.lastLine + (last == "\n" ? 1 : 0);
    };
    look(0, solids.front().firstByte, 1, "before solid 1");
    for (std::size_t i = 0; i + 1 < solids.size(); ++i)
        if (solids[i].closed)
            look(solids[i].endByte, solids[i + 1].firstByte, lineAfter(solids[i]),
                 fmt::format("between solids {} and {}", i + 1, i + 2));
    if (solids.back().closed)
        look(solids.back().endByte, UINT64_MAX, lineAfter(solids.back()),
             fmt::format("after solid {}", solids.size()));
    return outside;
}

std::string severalSolidsReason(const std::string& reason, const znTranslatorStl::stlFacts& facts,
                                const std::vector<OutsideText>& outside) {
    const std::vector<znTranslatorStl::stlSolid>& solids = facts.solids;
    std::string list;
    // Three solids read "a, b and c". Of ten, eight are listed with commas and " and 2 more"
    // closes the list, since " and " is used only before the file's very last solid.
    for (std::size_t i = 0; i < solids.size() && i < solidsListed; ++i) {
        if (i > 0)
            list += i + 1 == solids.size() ? " and " : ", ";
        list += solidInWords(solids[i]);
    }
    if (solids.size() > solidsListed)
        list += fmt::format(" and {} more", solids.size() - solidsListed);
    std::string several = fmt::format("the file holds {} solids, {}", solids.size(), list);
    // Stretches without facet lines are left out here, as they cost no geometry.
    for (const OutsideText& text : outside)
        if (text.facetLines > 0)
            several += "; " + outsideInWords(text);
    // The original reason is dropped in this case: the count mismatch merely follows from the
    // early stop.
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

// Adds up the counts, takes the worst outcome, then collects reasons in a fixed order: empty
// solids, failed solids, facets outside. The vectors are moved into the report last, because the
// steps before still read them.
FileReport combineSolids(const std::string& shownAs, std::vector<FileReport> solids,
                         std::vector<OutsideText> outside) {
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
        // Outcomes are ranked by exit status. The strict comparison keeps the earlier solid's
        // outcome on a tie.
        if (exitStatusOf(solid.outcome) > exitStatusOf(report.outcome))
            report.outcome = solid.outcome;
    }
    std::vector<std::string> reasons;
    // Solids that are all empty make no model, as one empty solid does not.
    const bool allEmpty =
        !solids.empty() && std::all_of(solids.begin(), solids.end(), [](const FileReport& solid) {
            return solid.solid && solid.solid->empty;
        });
    // all_of holds for an empty vector too, so the size test above keeps a report without solids
    // out of this case.
    if (allEmpty) {
        report.outcome = Outcome::Malformed;
        reasons.push_back("the file holds no facet: every solid is empty");
    }
    if (failed > 0)
        reasons.push_back(
            fmt::format("{} of {} solids gave no complete model", failed, solids.size()));
    // Facets outside every solid are read by no import: the file is malformed as a split.
    long long facets = 0, facetLines = 0;
    for (const OutsideText& text : outside) {
        facets += text.facets;
        facetLines += text.facetLines;
        if (text.facetLines == 0)
            report.warnings.push_back(outsideInWords(text));
    }
    if (facetLines > 0) {
        // Raises the outcome only, so a solid's worse one stays.
        if (exitStatusOf(Outcome::Malformed) > exitStatusOf(report.outcome))
            report.outcome = Outcome::Malformed;
        // Stray lines need not include a "facet" line: three lone "vertex" lines give 0 facets but
        // 3 facet lines, and are then told as lines.
        reasons.push_back(facets > 0 ? fmt::format("{} outside any solid not imported",
                                                   counted(facets, "facet", "facets"))
                                     : fmt::format("{} of a facet outside any solid not imported",
                                                   counted(facetLines, "line", "lines")));
    }
    for (const std::string& reason : reasons)
        report.reason += (report.reason.empty() ? "" : "; ") + reason;
    report.solids = std::move(solids);
    report.outside = std::move(outside);
    return report;
}

} // namespace stlio
