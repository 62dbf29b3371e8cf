/*
 * Maps an outcome to the process exit status and to the words shown in reports. Neither switch has
 * a default label, so a compiler that checks enum coverage can flag a new outcome; the final
 * returns catch values outside the enumeration.
 */
#include "FileReport.h"

namespace stlio {

ExitStatus exitStatusOf(Outcome outcome) noexcept {
    switch (outcome) {
    case Outcome::Complete:
        return kExitComplete;
    case Outcome::NotOpened:
        return kExitNotOpened;
    case Outcome::Malformed:
        return kExitMalformed;
    case Outcome::TooLarge:
    case Outcome::Internal:
        return kExitInternal;
    }
    return kExitInternal;
}

const char* outcomeName(Outcome outcome) noexcept {
    switch (outcome) {
    case Outcome::Complete:
        return "complete";
    case Outcome::NotOpened:
        return "not opened";
    case Outcome::Malformed:
        return "malformed";
    case Outcome::TooLarge:
        return "too large";
    case Outcome::Internal:
        return "internal error";
    }
    return "internal error";
}

} // namespace stlio
