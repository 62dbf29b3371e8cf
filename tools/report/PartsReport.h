#pragma once

// What the text report says of the two things a file's report may carry beside its import: the
// mesh written out (--output) and the solids imported one by one (--split-solids).

#include <cstdio>
#include <string>

#include "FileReport.h"
#include "TextReport.h"

namespace stlio {

// The text fact on the written file ("written", "not written"), one line; nothing without one.
void printOutputFact(std::FILE* out, const FileReport& report);
// "stlio: cannot write PATH: WHY" where the file could not be written; nothing otherwise.
void printOutputFailure(std::FILE* out, const FileReport& report);

// "stlio: FILE: lines 17-23, between solids 1 and 2, hold 1 facet outside any solid, which no
// import reads" for each stretch outside the solids that holds lines of facets.
void printOutsideFailures(std::FILE* out, const FileReport& report);

// "lines 17-23, between solids 1 and 2, hold 1 facet outside any solid".
std::string outsideInWords(const OutsideText& outside);

// The report of a file of several solids: the file's own facts, then each solid's report.
void printSolidsText(std::FILE* out, const FileReport& report, const TextStyle& style);

} // namespace stlio
