/*
 * Words the parts of a report that go beyond a plain import: the written mesh, the picture, the
 * solids imported singly and the text found between them. Each has a text form, built as one
 * string and printed as a fact or a line, and a JSON form, written through the JsonWriter passed
 * in. Both forms read the same records, in which an empty failure string means success and an
 * unset output or picture means there is nothing to say. For a file of several solids, the file's
 * own facts come first and then each solid's report, which is left to printTextReport() and
 * writeFileMembers().
 */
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
    // The place must be set, as it is read without a test; this holds only for reports that stand
    // in a file's list of solids.
    const SolidPlace& place = *solid.solid;
    return fmt::format("{} {} {}", place.index,
                       solidInWords(place.name, place.firstLine, place.lastLine),
                       outcomeName(solid));
}

// What the text outside the solids comes to, in the file's list: "lines 17-23 (between solids 1
// and 2): 1 facet, not imported".
std::string outsideInList(const OutsideText& outside) {
    const std::string lines = outside.firstLine == outside.lastLine
                                  ? fmt::format("line {}", outside.firstLine)
                                  : fmt::format("lines {}-{}", outside.firstLine, outside.lastLine);
    // The strongest finding decides the wording: whole facets first, then loose lines of a facet,
    // then plain text. A stretch with 1 facet and 9 facet lines is described by the facet alone.
    if (outside.facets > 0)
        return fmt::format("{} ({}): {}, not imported", lines, outside.where,
                           counted(outside.facets, "facet", "facets"));
    if (outside.facetLines > 0)
        return fmt::format("{} ({}): {} of a facet, not imported", lines, outside.where,
                           counted(outside.facetLines, "line", "lines"));
    return fmt::format("{} ({}): text, {}", lines, outside.where, outside.text);
}

} // namespace

std::string outsideInWords(const OutsideText& outside) {
    const std::string lines =
        outside.firstLine == outside.lastLine
            ? fmt::format("line {}, {}, holds", outside.firstLine, outside.where)
            : fmt::format("lines {}-{}, {}, hold", outside.firstLine, outside.lastLine,
                          outside.where);
    if (outside.facets > 0)
        return fmt::format("{} {} outside any solid", lines,
                           counted(outside.facets, "facet", "facets"));
    if (outside.facetLines > 0)
        return fmt::format("{} {} of a facet outside any solid", lines,
                           counted(outside.facetLines, "line", "lines"));
    return fmt::format("{} text outside any solid: {}", lines, outside.text);
}

namespace {

void printPictureFact(std::FILE* out, const PictureRecord& picture) {
    // A failure replaces the whole fact: size and replaced file are then left out.
    if (!picture.failure.empty()) {
        printFact(out, "not drawn",
                  fmt::format("{}: {}", printablePath(picture.path), picture.failure));
        return;
    }
    std::string text = fmt::format("{}: PNG, {} x {} pixels", printablePath(picture.path),
                                   picture.width, picture.height);
    // The link is asked about first, since the file replaced is then the one it names, not the one
    // at the path given. Without a link, only an existing file is worth a remark.
    if (!picture.linkTarget.empty())
        text += fmt::format("; replaces {}, which the link names (the link stays)",
                            printablePath(picture.linkTarget));
    else if (picture.replaced)
        text += "; replaces the file that was there";
    printFact(out, "picture", text);
}

} // namespace

void printOutputFact(std::FILE* out, const FileReport& report) {
    // The picture has a record of its own, so its fact is printed even when no mesh was written
    // out.
    if (report.picture)
        printPictureFact(out, *report.picture);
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
    // shellsTurned includes the voids, so they are taken off here: 5 turned, 2 of them voids,
    // reads "3 shells turned to face outwards, 2 voids turned to face inwards". If all those
    // turned are voids, the first part is dropped.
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

// Mesh and picture are tested separately, so a run in which both failed prints two lines.
void printOutputFailure(std::FILE* out, const FileReport& report) {
    if (report.output && !report.output->failure.empty())
        fmt::print(out, "stlio: cannot write {}: {}\n", printablePath(report.output->path),
                   report.output->failure);
    if (report.picture && !report.picture->failure.empty())
        fmt::print(out, "stlio: cannot write {}: {}\n", printablePath(report.picture->path),
                   report.picture->failure);
}

void writeOutputJson(JsonWriter& json, const OutputRecord& output) {
    json.beginObject().member("path", output.path);
    // Goes directly after the path and under the same member name, while the object is still open,
    // so that whatever it adds stands beside the path it belongs to.
    writePathBytes(json, "path", output.path);
    json.member("format", output.format)
        .member("written", output.failure.empty())
        .member("triangles", output.triangles)
        .member("replaced", output.replaced);
    if (!output.linkTarget.empty()) {
        json.member("linkTarget", output.linkTarget);
        writePathBytes(json, "linkTarget", output.linkTarget);
    }
    // Here shellsTurned is the total with the voids in it, unlike the text report, which takes
    // them off. voidsTurned follows only when it is above zero, so a reader should take its
    // absence as 0.
    json.member("shellsTurned", output.shellsTurned)
        .member("shellsAsImported", output.shellsAsImported);
    if (output.voidsTurned > 0)
        json.member("voidsTurned", output.voidsTurned);
    // Both "written" and "error" come from the failure string: "error" is there exactly when
    // "written" is false.
    if (!output.failure.empty())
        json.member("error", output.failure);
    json.endObject();
}

void writePictureJson(JsonWriter& json, const PictureRecord& picture) {
    json.beginObject().member("path", picture.path);
    writePathBytes(json, "path", picture.path);
    json.member("format", "PNG")
        .member("written", picture.failure.empty())
        .member("width", static_cast<long long>(picture.width))
        .member("height", static_cast<long long>(picture.height))
        .member("replaced", picture.replaced);
    // As with the mesh, the link's target is a member only when there was a link; "replaced" is
    // always written.
    if (!picture.linkTarget.empty()) {
        json.member("linkTarget", picture.linkTarget);
        writePathBytes(json, "linkTarget", picture.linkTarget);
    }
    if (!picture.failure.empty())
        json.member("error", picture.failure);
    json.endObject();
}

void printSolidsText(std::FILE* out, const FileReport& report, const TextStyle& style) {
    fmt::print(out, "{}\n", printablePath(report.path));
    printFact(
        out, "format",
        fmt::format("ASCII STL of {} solids, each imported on its own", report.solids.size()));
    std::string list;
    // The separator goes before each entry but the first, so the list neither begins nor ends with
    // "; ".
    for (const FileReport& solid : report.solids)
        list += (list.empty() ? "" : "; ") + solidInList(solid);
    printFact(out, "solids", list);
    // The fact is left out when there is nothing outside the solids, whereas the JSON form writes
    // an empty array.
    if (!report.outside.empty()) {
        std::string outside;
        for (const OutsideText& text : report.outside)
            outside += (outside.empty() ? "" : "; ") + outsideInList(text);
        printFact(out, "outside solids", outside);
    }
    printFact(out, "triangles read", fmt::format("{}", report.trianglesRead));
    printOutputFact(out, report);
    long long empty = 0;
    // Adds 1 for each solid that has a place and is marked empty there; the place is tested first
    // because it may only be read when set.
    for (const FileReport& solid : report.solids)
        empty += solid.solid && solid.solid->empty;
    // A reason given in the report takes precedence. Without one the file succeeded, and the
    // sentence depends on the empty solids: none gives "every solid gave a complete model", while
    // 2 of them give the longer form ending in "2 solids are empty".
    std::string outcome = report.reason;
    if (outcome.empty())
        outcome = empty == 0 ? std::string("every solid gave a complete model")
                             : fmt::format("every solid with facets gave a complete model; {} "
                                           "empty",
                                           counted(empty, "solid is", "solids are"));
    printFact(out, "outcome", outcome);
    for (const FileReport& solid : report.solids) {
        // A blank line sets each solid's report apart from what stands above it.
        std::fputc('\n', out);
        printTextReport(out, solid, style);
    }
}

void printOutsideFailures(std::FILE* out, const FileReport& report) {
    for (const OutsideText& text : report.outside)
        if (text.facetLines > 0)
            fmt::print(out, "stlio: {}: {}, which no import reads\n", report.path,
                       outsideInWords(text));
}

// Numbers are written even when zero, so each element has the same members. A file with nothing
// outside its solids gives "[]".
void writeOutsideJson(JsonWriter& json, const FileReport& report) {
    json.beginArray();
    for (const OutsideText& text : report.outside)
        json.beginObject()
            .member("firstLine", text.firstLine)
            .member("lastLine", text.lastLine)
            .member("where", text.where)
            .member("facets", text.facets)
            .member("facetLines", text.facetLines)
            .member("text", text.text)
            .endObject();
    json.endArray();
}

void writeSolidsJson(JsonWriter& json, const FileReport& report, bool withTree) {
    json.beginArray();
    for (const FileReport& solid : report.solids) {
        // As in solidInList(), each entry must have its place set.
        const SolidPlace& place = *solid.solid;
        json.beginObject()
            .member("index", place.index)
            .member("name", place.name)
            .member("firstLine", place.firstLine)
            .member("lastLine", place.lastLine);
        // Adds the members of an ordinary file report to the object already open, so it has to
        // stand between beginObject() and endObject(), and the place comes first in the output.
        writeFileMembers(json, solid, withTree);
        json.endObject();
    }
    json.endArray();
}

} // namespace stlio
