#pragma once

#include <optional>
#include <string>
#include <vector>

#include <stlFacts.h>

#include "FileReport.h"
#include "SourceText.h"

namespace stlio {

// Why an import gave no complete model, in words that follow what the import learnt about its
// file (stlFacts) and the importer's code.

struct Explanation {
    std::string reason; // what went wrong ("no such file")
    std::string hint;   // what the file would have needed; empty when there is nothing to add
};

// What the tool read again of the source an import failed on, beside its facts: the words then
// name what the facts point at.
struct SourceLook {
    // The line of the file the source begins in: 1, or a solid's first line in a split, whose
    // lines the words count as the file's.
    long long firstLine = 1;
    bool solidOfFile = false; // the source is one solid of a file (--split-solids)
    // The source's first bytes, more than the lead, where they were read; `beginningWhole`: they
    // are the whole source.
    std::string beginning;
    bool beginningWhole = false;
    // The line the failure lies in (the facts' failureByte), where it was read; `failedIsLast`:
    // only white space follows that line.
    std::optional<LineAround> failed;
    bool failedIsLast = false;
    // The file's line the source ends in, where it is a solid of the file; 0 otherwise.
    long long lastLine = 0;
    // The text outside the solids of the facts.
    std::vector<OutsideText> outside;
};

// For a file the importer returned no model for, with error `code`.
Explanation explainRefusal(const znTranslatorStl::stlFacts& facts, int code,
                           const SourceLook& look = {});

// For a file the tool does not hand to the importer: a named pipe, a socket or a device, which a
// read could block on. `what` names it ("a named pipe").
Explanation explainNotRegular(const char* what);

struct NoProductExplanation {
    Outcome outcome; // Malformed, or TooLarge for counts beyond what the importer holds
    std::string reason;
    std::string hint = {}; // empty when there is nothing to add
};

// For a file that opened as STL and gave a model without product.
NoProductExplanation explainNoProduct(const znTranslatorStl::stlFacts& facts,
                                      const SourceLook& look = {});

} // namespace stlio
