#include "FileReport.h"

namespace stlio {

ExitStatus exitStatusOf(Outcome outcome) noexcept {
    switch (outcome) {
    case Outcome::Complete:
        return exitComplete;
    case Outcome::NotOpened:
        return exitNotOpened;
    case Outcome::Malformed:
        return exitMalformed;
    case Outcome::TooLarge:
    case Outcome::Internal:
        return exitInternal;
    }
    return exitInternal;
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
