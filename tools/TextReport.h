#pragma once

#include <cstdio>

#include "FileReport.h"

namespace stlio {

struct TextStyle {
    bool log = true;   // the importer's log lines
    bool tree = false; // the whole model tree
};

// Prints the report on one file in words, one fact a line, as a user reads it.
void printTextReport(std::FILE* out, const FileReport& report, const TextStyle& style);

// The one line that says what went wrong with a file that gave no complete model, as
// "stlio: FILE: WHAT (error N: MESSAGE)"; nothing for a complete one.
void printFailureLine(std::FILE* out, const FileReport& report);

// A header text as one printable line: up to its first line break, control bytes as '?'.
std::string printableHeader(const std::string& header);

} // namespace stlio
