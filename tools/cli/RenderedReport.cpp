#include "RenderedReport.h"

#include <cstdlib>
#include <utility>

#include "HtmlPage.h"
#include "JsonReport.h"
#include "TextReport.h"

namespace stlio {

namespace {

// What `print` writes to a stream, as a string.
template <typename Print>
std::string printed(Print print) {
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* stream = ::open_memstream(&buffer, &size);
    if (!stream)
        return {};
    print(stream);
    std::fclose(stream);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

// Shells beyond which a JSON report waits for its turn as the report rather than as its text.
// A shell takes 56 bytes in the report and 100 to 224 in JSON text; with few shells the two
// are alike in size, and the text is rendered ahead on the thread that imported the file, so
// that the thread writing out does not render every file in turn.
constexpr std::size_t shellsRenderedAhead = 64;

std::size_t shellsIn(const FileReport& report) {
    std::size_t shells = report.mesh ? report.mesh->shells.size() : 0;
    for (const FileReport& solid : report.solids)
        shells += shellsIn(solid);
    return shells;
}

} // namespace

ReportTally tallyOf(const FileReport& report) {
    ReportTally tally;
    tally.outcome = report.outcome;
    tally.exitStatus = exitStatusOf(report);
    if (report.output)
        tally.written = report.output->failure.empty();
    // A file imported solid by solid counts the triangles of its complete solids.
    if (report.outcome == Outcome::Complete && report.mesh)
        tally.triangles = report.mesh->triangles;
    for (const FileReport& solid : report.solids)
        if (solid.outcome == Outcome::Complete && solid.mesh)
            tally.triangles += solid.mesh->triangles;
    return tally;
}

RenderedReport renderReport(const FileReport& report, const ReportStyle& style) {
    RenderedReport rendered;
    rendered.tally = tallyOf(report);
    switch (style.form) {
    case ReportForm::Text:
        rendered.out = printed([&](std::FILE* out) {
            printTextReport(out, report, {style.log, style.tree, style.oneTerminal});
        });
        break;
    case ReportForm::Json:
        rendered.out = fileJsonInRun(report, style.tree);
        break;
    case ReportForm::JsonLines:
        rendered.out = fileJsonLine(report, style.tree);
        rendered.out += '\n';
        break;
    }
    rendered.err = printed([&](std::FILE* err) { printErrorLines(err, report, style); });
    if (style.page)
        rendered.page = pageEntry(report);
    return rendered;
}

WaitingReport waitingReport(FileReport&& report, const ReportStyle& style) {
    if (style.form != ReportForm::Text && shellsIn(report) > shellsRenderedAhead)
        return std::move(report);
    return renderReport(report, style);
}

void printErrorLines(std::FILE* err, const FileReport& report, const ReportStyle& style) {
    if (!style.errorLines)
        return;
    printWarningLines(err, report);
    if (!style.oneTerminal)
        printFailureLine(err, report);
}

} // namespace stlio
