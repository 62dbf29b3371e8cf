#include "RenderedReport.h"

#include <cstdio>
#include <cstdlib>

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

} // namespace

RenderedReport renderReport(const FileReport& report, const ReportStyle& style) {
    RenderedReport rendered;
    rendered.outcome = report.outcome;
    rendered.exitStatus = exitStatusOf(report);
    // A file imported solid by solid counts the triangles of its complete solids.
    if (report.outcome == Outcome::Complete && report.mesh)
        rendered.triangles = report.mesh->triangles;
    for (const FileReport& solid : report.solids)
        if (solid.outcome == Outcome::Complete && solid.mesh)
            rendered.triangles += solid.mesh->triangles;
    switch (style.form) {
    case ReportForm::Text:
        rendered.out = printed([&](std::FILE* out) {
            printTextReport(out, report, {style.log, style.tree, style.oneTerminal});
        });
        break;
    case ReportForm::Json:
        rendered.json = fileToJson(report, style.tree);
        break;
    case ReportForm::JsonLines:
        rendered.out = fileToJson(report, style.tree)
                           .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
        rendered.out += '\n';
        break;
    }
    rendered.err = printed([&](std::FILE* err) {
        printWarningLines(err, report);
        if (!style.oneTerminal)
            printFailureLine(err, report);
    });
    return rendered;
}

} // namespace stlio
