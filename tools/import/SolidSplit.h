#pragma once

// A file of several ASCII solids, which the importer reads one of: what to tell about it, and
// the report of each solid imported on its own (--split-solids).

#include <cstdint>
#include <string>
#include <vector>

#include <stlFacts.h>

#include "FileReport.h"

namespace stlio {

// The reader stopped where the first of several solids ends, its facets all read: the counts of
// the whole file then disagree with what it stored, and that is the only error. Splitting the
// file helps there, and nowhere else: a failure inside the first solid is the solid's own.
bool stoppedAfterTheFirst(const znTranslatorStl::stlFacts& facts);

// The text outside the solids of `facts.solids` (before the first, between two, after the last),
// read from `descriptor`, whose byte `offset` is the first of the file: each stretch that holds
// more than white space.
std::vector<OutsideText> textOutsideSolids(int descriptor, std::uint64_t offset,
                                           const znTranslatorStl::stlFacts& facts);

// What to say of a file of several solids (`facts.solids`) that gave no product, in place of
// `reason`: how many solids, their names and lines, where the importer stopped reading, and
// the facets outside any solid.
std::string severalSolidsReason(const std::string& reason, const znTranslatorStl::stlFacts& facts,
                                const std::vector<OutsideText>& outside);

// The hint that goes with it where splitting helps.
inline constexpr const char* splitSolidsHint = "--split-solids imports each solid on its own";

// How one solid of the file shown as `shownAs` is named in the report: `FILE: solid N "NAME"`.
std::string solidShownAs(const std::string& shownAs, int index, const std::string& name);

// The report of the whole file from its solids' reports, in file order, and the text outside
// them: the worst outcome of theirs (malformed where facets lie outside every solid, or where
// every solid is empty), the
// facets read added up, the first solid's name as the title. Text outside that holds no facet
// gets a warning.
FileReport combineSolids(const std::string& shownAs, std::vector<FileReport> solids,
                         std::vector<OutsideText> outside = {});

} // namespace stlio
