#include "stlTranslator.h"

#include <cstdio>

namespace znTranslatorStl {

znString::CString stlTranslator::getErrorMessage() const {
    switch (error) {
    case STL_ERR_NONE:
        return "No error.";
    case STL_ERR_INIT:
        return "Initialization error.";
    case STL_ERR_NO_FILE:
        return "STL file does not exist.";
    case STL_ERR_MESSAGE: {
        if (!hasErrorText)
            return "";
        // "STL Error: " (11) + at most 512 characters of the detail + the terminating zero.
        char message[11 + 512 + 1];
        std::snprintf(message, sizeof message, "STL Error: %.512s", errorText);
        return message;
    }
    case STL_ERR_INTERNAL:
        return "Translator internal error.";
    case STL_ERR_UNKNOWN:
        return "Unknown STL error type.";
    case STL_ERR_DATA:
        return "Unexpected STL data.";
    default: // STL_ERR_FORMAT and every value outside the code table
        return "";
    }
}

} // namespace znTranslatorStl
