#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <variant>

#include "FileReport.h"

namespace stlio {

// How the run shows each file.
enum class ReportForm {
    Text,      // the text report
    Json,      // an object of the run's one JSON document
    JsonLines, // one JSON document a line
};

struct ReportStyle {
    ReportForm form = ReportForm::Text;
    bool log = true;   // the importer's log lines, in text
    bool tree = false; // the whole model tree
    // Standard output and error share a terminal, or the report goes to standard error: a
    // failure is told once, in full on the text report's outcome line, and gets no failure line.
    bool oneTerminal = false;
    // The warning and failure lines on standard error; off where a JSON report goes there
    // itself (--output -), which then holds that document alone.
    bool errorLines = true;
    // Each file's entry of the report page (--html) too.
    bool page = false;
};

// What a file adds to the run's exit status and summary.
struct ReportTally {
    Outcome outcome = Outcome::NotOpened;
    ExitStatus exitStatus = exitNotOpened; // the outcome's, or 1 where the mesh was not written
    long long triangles = 0;               // after clean-up, in a complete model
    std::optional<bool> written;           // whether its mesh was written, where it had one
};

ReportTally tallyOf(const FileReport& report);

// One file's text report rendered on the thread that imported it, while the files before it
// are still being written, or its JSON rendered apart as the run's document or a JSON line
// holds it.
struct RenderedReport {
    // For standard output: the text report, the JSON line, or the file's object as the run's
    // JSON document holds it.
    std::string out;
    std::string err;  // for standard error: the warning and failure lines
    std::string page; // the file's entry of the report page, where the run writes one
    ReportTally tally;
};

RenderedReport renderReport(const FileReport& report, const ReportStyle& style);

// A file's report while it waits for its turn: rendered as text, the text report (it lists ten
// shells at most) and the JSON of a file of few shells; the report itself for the JSON of a
// file of many, whose text would take two to four times its room, to be rendered as it is
// written out when its turn comes.
using WaitingReport = std::variant<RenderedReport, FileReport>;
WaitingReport waitingReport(FileReport&& report, const ReportStyle& style);

// The lines of a file's report for standard error: its warnings, then its failure line.
void printErrorLines(std::FILE* err, const FileReport& report, const ReportStyle& style);

} // namespace stlio
