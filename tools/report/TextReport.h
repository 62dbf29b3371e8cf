#pragma once

#include <cstdio>

#include "FileReport.h"

namespace stlio {

struct TextStyle {
    bool log = true;   // the importer's log lines
    bool tree = false; // the whole model tree
    // The outcome line of a failure carries the whole failure line (code, message, hint), for
    // a terminal that would otherwise show the failure twice.
    bool failureInOutcome = false;
};

// Prints the report on one file in words, one fact a line, as a user reads it.
void printTextReport(std::FILE* out, const FileReport& report, const TextStyle& style);

// The one line that says what went wrong with a file that gave no complete model, as
// "stlio: FILE: WHAT (error N: MESSAGE); HINT"; nothing for a complete one.
void printFailureLine(std::FILE* out, const FileReport& report);

// One line "stlio: FILE: warning: WHAT" for each warning about the clean-up; like the failure
// line, it goes to standard error in text and JSON runs alike.
void printWarningLines(std::FILE* out, const FileReport& report);

} // namespace stlio
