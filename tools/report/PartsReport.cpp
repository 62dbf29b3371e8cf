#include "PartsReport.h"

#include <fmt/format.h>

#include "JsonReport.h"
#include "PartsJson.h"
#include "PathText.h"
#include "ReportWords.h"

namespace stlio {

namespace {

// "1 \"wing\" (lines 1-30) complete": a solid's place and outcome in the file's list of them.
std::string solidInList(const FileReport& solid) {
    const SolidPlace& place = *solid.solid;
    return fmt::format("{} {} {}", place.index,
                       solidInWords(place.name, place.firstLine, place.lastLine),
                       outcomeName(solid.outcome));
}

} // namespace

void printOutputFact(std::FILE* out, const FileReport& report) {
    if (!report.output)
        return;
    const OutputRecord& output = *report.output;
    if (!output.failure.empty()) {
        printFact(out, "not written",
                  fmt::format("{}: {}", printablePath(output.path), output.failure));
        return;
    }
    std::string text = fmt::format("{}: {}, {}", printablePath(output.path), output.format,
                                   counted(output.triangles, "triangle", "triangles"));
    if (output.shellsTurned > output.voidsTurned)
        text += fmt::format(", {} turned to face outwards",
                            counted(output.shellsTurned - output.voidsTurned, "shell", "shells"));
    if (output.voidsTurned > 0)
        text += fmt::format(", {} turned to face inwards",
                            counted(output.voidsTurned, "void", "voids"));
    if (output.shellsAsImported > 0)
        text += fmt::format(", {} as imported (not closed or not consistently wound)",
                            counted(output.shellsAsImported, "shell", "shells"));
    if (!output.linkTarget.empty())
        text += fmt::format("; replaces {}, which the link names (the link stays)",
                            printablePath(output.linkTarget));
    else if (output.replaced)
        text += "; replaces the file that was there";
    printFact(out, "written", text);
}

void printOutputFailure(std::FILE* out, const FileReport& report) {
    if (report.output && !report.output->failure.empty())
        fmt::print(out, "stlio: cannot write {}: {}\n", printablePath(report.output->path),
                   report.output->failure);
}

void writeOutputJson(JsonWriter& json, const OutputRecord& output) {
    json.beginObject().member("path", output.path);
    writePathBytes(json, "path", output.path);
    json.member("format", output.format)
        .member("written", output.failure.empty())
        .member("triangles", output.triangles)
        .member("replaced", output.replaced);
    if (!output.linkTarget.empty()) {
        json.member("linkTarget", output.linkTarget);
        writePathBytes(json, "linkTarget", output.linkTarget);
    }
    json.member("shellsTurned", output.shellsTurned)
        .member("shellsAsImported", output.shellsAsImported);
    if (output.voidsTurned > 0)
        json.member("voidsTurned", output.voidsTurned);
    if (!output.failure.empty())
        json.member("error", output.failure);
    json.endObject();
}

void printSolidsText(std::FILE* out, const FileReport& report, const TextStyle& style) {
    fmt::print(out, "{}\n", printablePath(report.path));
    printFact(
        out, "format",
        fmt::format("ASCII STL of {} solids, each imported on its own", report.solids.size()));
    std::string list;
    for (const FileReport& solid : report.solids)
        list += (list.empty() ? "" : "; ") + solidInList(solid);
    printFact(out, "solids", list);
    printFact(out, "triangles read", fmt::format("{}", report.trianglesRead));
    printOutputFact(out, report);
    printFact(out, "outcome",
              report.reason.empty() ? std::string("every solid gave a complete model")
                                    : report.reason);
    for (const FileReport& solid : report.solids) {
        std::fputc('\n', out);
        printTextReport(out, solid, style);
    }
}

void writeSolidsJson(JsonWriter& json, const FileReport& report, bool withTree) {
    json.beginArray();
    for (const FileReport& solid : report.solids) {
        const SolidPlace& place = *solid.solid;
        json.beginObject()
            .member("index", place.index)
            .member("name", place.name)
            .member("firstLine", place.firstLine)
            .member("lastLine", place.lastLine);
        writeFileMembers(json, solid, withTree);
        json.endObject();
    }
    json.endArray();
}

} // namespace stlio
