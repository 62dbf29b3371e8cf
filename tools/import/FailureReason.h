#pragma once

#include <string>

#include <stlFacts.h>

#include "FileReport.h"

namespace stlio {

// Why an import gave no complete model, in words that follow what the import learnt about its
// file (stlFacts) and the importer's code.

struct Explanation {
    std::string reason; // what went wrong ("no such file")
    std::string hint;   // what the file would have needed; empty when there is nothing to add
};

// For a file the importer returned no model for, with error `code`.
Explanation explainRefusal(const znTranslatorStl::stlFacts& facts, int code);

// For a file the tool does not hand to the importer: a named pipe, a socket or a device, which a
// read could block on. `what` names it ("a named pipe").
Explanation explainNotRegular(const char* what);

struct NoProductExplanation {
    Outcome outcome; // Malformed, or TooLarge for counts beyond what the importer holds
    std::string reason;
    std::string hint = {}; // empty when there is nothing to add
};

// For a file that opened as STL and gave a model without product.
NoProductExplanation explainNoProduct(const znTranslatorStl::stlFacts& facts);

} // namespace stlio
