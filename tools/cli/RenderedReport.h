#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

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
    // Standard output and error share a terminal: a failure is told once, in full on the text
    // report's outcome line, and gets no failure line.
    bool oneTerminal = false;
};

// One file's report as it will be written, made on the thread that imported it, so that the
// report itself (its tree, its log) can go at once: what stays is this, small beside a model.
struct RenderedReport {
    std::string out; // for standard output: the text report or the JSON line
    std::string err; // for standard error: the warning and failure lines
    std::optional<nlohmann::ordered_json> json; // the object for the run's document
    Outcome outcome = Outcome::NotOpened;
    ExitStatus exitStatus = exitNotOpened; // the outcome's, or 1 where the mesh was not written
    long long triangles = 0;               // after clean-up, in a complete model
};

RenderedReport renderReport(const FileReport& report, const ReportStyle& style);

} // namespace stlio
