#pragma once

#include <string>
#include <string_view>

#include "FileProbe.h"
#include "FileReport.h"

namespace stlio {

// Why an import gave no complete model, in words that follow the importer's code. The tool's
// own look at the file only fills in what the code leaves open (a directory, how many bytes
// there were), and a hint is given only where it agrees with the code.

struct Explanation {
    std::string reason; // what went wrong ("no such file")
    std::string hint;   // what the file would have needed; empty when there is nothing to add
};

// For a file the importer returned no model for, with error `code`. `lead` is the file's
// first bytes (up to 84) as this process reads them after the import: the size the file
// system gives is not what a read finds for files under /proc and /sys.
Explanation explainRefusal(const FileProbe& probe, int code, std::string_view lead);

struct NoProductExplanation {
    Outcome outcome; // Malformed, or TooLarge for counts beyond what the importer holds
    std::string reason;
    std::string hint = {}; // empty when there is nothing to add
};

// What the binary reader did with a file, as the importer left it.
struct BinaryRead {
    long long openingFacets = 0; // the count the opening read from the header, 0 to 2^32 - 1
    // The reader dropped its mesh: its answer to a count whose corners an int cannot count.
    bool meshDropped = false;
    long long meshFacets = -1; // the facets the reader sized its mesh for; -1: it made none
};

// For a file that opened as STL and gave a model without product: `report` as the import left
// it (its form, the facets stored, the log lines), for a binary file what its reader did, and
// the file's first bytes (up to 84) as this process reads them after the import.
NoProductExplanation explainNoProduct(const FileReport& report, const BinaryRead& binary,
                                      std::string_view lead);

} // namespace stlio
