/*
 * Maps an error code to a string literal, so the returned pointer stays valid for the whole run
 * and no caller frees it.
 */
#include "stlErrorText.h"

#include "stlErrors.h"

namespace znTranslatorStl {

const char* stlErrorText(int code) noexcept {
    switch (code) {
    case STL_ERR_NONE:
        return "No error.";
    case STL_ERR_INIT:
        return "Initialization error.";
    case STL_ERR_NO_FILE:
        return "STL file does not exist.";
    case STL_ERR_INTERNAL:
        return "Translator internal error.";
    case STL_ERR_UNKNOWN:
        return "Unknown STL error type.";
    case STL_ERR_DATA:
        return "Unexpected STL data.";
    // Code 2, which has no constant, also lands here.
    default: // STL_ERR_FORMAT, STL_ERR_MESSAGE and every value outside the code table
        return "";
    }
}

} // namespace znTranslatorStl
