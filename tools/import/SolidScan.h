#pragma once

#include <string>
#include <vector>

namespace stlio {

// One solid of an ASCII file: from its "solid" line to its "endsolid" line (or to the line
// before the next "solid" line, or the end of the file, where it has none).
struct SolidRange {
    std::string name;        // the rest of its "solid" line, trimmed, as the file writes it
    long long firstLine = 0; // counted from 1
    long long lastLine = 0;
    long long firstByte = 0; // the bytes [firstByte, endByte) of the file
    long long endByte = 0;
};

// The solids of the file at `path`, found by the first word of each line: "solid" opens one,
// "endsolid" closes it, either keyword in any case as the importer matches them. This only
// locates the byte ranges a solid spans, to hand each to the importer; the facets are the
// importer's to read. Empty when the file cannot be read.
std::vector<SolidRange> findSolids(const std::string& path);

} // namespace stlio
