#include "ToolImport.h"

namespace stlio {

std::string ToolImport::messageOf(int code) {
    // The translator maps only its own `error` field; lend it the code for one look-up so the
    // texts stay the library's own.
    const int savedError = error;
    const int savedHasText = hasErrorText;
    error = code;
    hasErrorText = 0;
    std::string message = getErrorMessage().c_str();
    error = savedError;
    hasErrorText = savedHasText;
    return message;
}

} // namespace stlio
