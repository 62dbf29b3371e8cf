#include "stlImport.h"
#include "stlTranslator.h"

#include <cstdio>

#include "stlErrorText.h"

namespace znTranslatorStl {

znString::CString stlTranslator::getErrorMessage() const {
    if (error != STL_ERR_MESSAGE)
        return stlErrorText(error);
    if (!hasErrorText)
        return "";
    // "STL Error: " (11) + at most 512 characters of the detail + the terminating zero.
    char message[11 + 512 + 1];
    std::snprintf(message, sizeof message, "STL Error: %.512s", errorText);
    return message;
}

znString::CString stlImport::getImportErrorMessage() const {
    return stlErrorText(importError);
}

} // namespace znTranslatorStl
