/*
 * Puts a RepairReport into words for the text report and into one JSON object, reading the report
 * only and keeping no state. Both forms show the mesh figures before and after the repair and the
 * counts of each step: figuresText and writeFigures word the same RepairFigures, one as a line and
 * one as an object. The text follows a reading order, with the figures after the repair last, and
 * leaves out lines that have nothing to say. The JSON puts both sets of figures ahead of the steps
 * and writes the same keys for every report, zero counts included.
 */
#include "RepairWords.h"

#include <string>

#include <fmt/format.h>

#include "ReportWords.h"

namespace stlio {

namespace {

// Builds one line such as "12 triangles, 1 shell; edges: 0 used by one triangle, 0 by more than
// two, 0 run the same way by both; closed, volume 24".
std::string figuresText(const RepairFigures& f) {
    std::string text = fmt::format(
        "{}, {}; edges: {} used by one triangle, {} by more than two, {} run the same way "
        "by both",
        counted(f.triangles, "triangle", "triangles"), counted(f.shells, "shell", "shells"),
        f.openEdges, f.overusedEdges, f.inconsistentEdges);
    // hasVolume is tested first and is taken to imply a closed mesh, so closed is looked at only
    // to say why there is no volume. Six significant digits are shown: 1234567.8 reads
    // 1.23457e+06.
    if (f.hasVolume)
        text += fmt::format("; closed, volume {:.6g}", f.volume);
    else
        text += f.closed ? "; closed, no volume (inconsistent winding)" : "; not closed";
    return text;
}

// Brings its own "; " so that a caller can put it last in a format without a separator of its own.
// For 0 shells it is empty and the line ends cleanly; for 2 it reads "; undone on 2 shells it
// would have made worse".
std::string undoneText(long long shells) {
    if (shells == 0)
        return {};
    return fmt::format("; undone on {} it would have made worse",
                       counted(shells, "shell", "shells"));
}

// Opens and closes an object of its own, so the caller must have written the key just before the
// call.
void writeFigures(JsonWriter& json, const RepairFigures& f) {
    json.beginObject()
        .member("vertices", f.vertices)
        .member("triangles", f.triangles)
        .member("shells", f.shells)
        .member("openEdges", f.openEdges)
        .member("nonManifoldEdges", f.overusedEdges)
        .member("inconsistentEdges", f.inconsistentEdges)
        .member("closed", f.closed)
        .member("consistent", f.consistent)
        .key("volume");
    // The key is already written, so exactly one value has to follow. A null keeps "volume"
    // present in every object and apart from a volume of 0.
    if (f.hasVolume)
        json.value(f.volume);
    else
        json.value(nullptr);
    json.endObject();
}

} // namespace

void printRepairFacts(std::FILE* out, const RepairReport& r) {
    printFact(out, "before repair", figuresText(r.before));
    printFact(out, "cracks",
              fmt::format("{} split at {}, {} welded, {} dropped{}",
                          counted(r.cracks.edgesSplit, "edge", "edges"),
                          counted(r.cracks.verticesInserted, "vertex", "vertices"),
                          counted(r.cracks.verticesWelded, "vertex", "vertices"),
                          counted(r.cracks.trianglesDropped, "triangle", "triangles"),
                          undoneText(r.cracks.shellsUndone)));
    printFact(out, "degenerate",
              fmt::format("{} of no area: {} flipped, {} collapsed, {} left{}", r.degenerate.found,
                          r.degenerate.flipped, r.degenerate.collapsed, r.degenerate.left,
                          undoneText(r.degenerate.shellsUndone)));
    printFact(out, "winding",
              fmt::format("{} turned to agree with their region{}",
                          counted(r.winding.trianglesFlipped, "triangle", "triangles"),
                          undoneText(r.winding.shellsUndone)));
    // The part in brackets appears only when largeFilled is above 0: "3 found, 2 filled with 8
    // triangles (1 beyond the bound), 0 too large, 1 not filled".
    printFact(out, "holes",
              fmt::format("{} found, {} filled with {}{}, {} too large, {} not filled{}",
                          r.holes.found, r.holes.filled,
                          counted(r.holes.trianglesAdded, "triangle", "triangles"),
                          r.holes.largeFilled > 0
                              ? fmt::format(" ({} beyond the bound)", r.holes.largeFilled)
                              : std::string(),
                          r.holes.tooLarge, r.holes.notFilled, undoneText(r.holes.shellsUndone)));
    // Unlike the steps above, this one gets no line when it removed nothing.
    if (r.fragments.shellsRemoved > 0)
        printFact(out, "fragments",
                  fmt::format("{} removed ({})",
                              counted(r.fragments.shellsRemoved, "shell", "shells"),
                              counted(r.fragments.trianglesRemoved, "triangle", "triangles")));
    // Verb and pronoun follow the count: "1 shell turned by how it nests", but "2 shells turned by
    // how they nest".
    printFact(out, "orientation",
              fmt::format("{} turned by how {}, of them {}",
                          counted(r.orientation.shellsTurned, "shell", "shells"),
                          r.orientation.shellsTurned == 1 ? "it nests" : "they nest",
                          counted(r.orientation.voidsTurned, "void", "voids")));
    if (r.reverted)
        printFact(out, "repair undone", "the steps together would have left the mesh worse");
    printFact(out, "after repair", figuresText(r.after));
}

// Writes a bare object value, so the key it belongs to is the caller's to write first.
void writeRepairJson(JsonWriter& json, const RepairReport& r) {
    json.beginObject().member("changed", r.changed).member("reverted", r.reverted);
    json.member("crackTolerance", r.crackTolerance);
    json.key("before");
    writeFigures(json, r.before);
    json.key("after");
    writeFigures(json, r.after);
    json.key("steps").beginObject();
    json.key("cracks")
        .beginObject()
        .member("edgesSplit", r.cracks.edgesSplit)
        .member("verticesInserted", r.cracks.verticesInserted)
        .member("verticesWelded", r.cracks.verticesWelded)
        .member("trianglesDropped", r.cracks.trianglesDropped)
        .member("shellsUndone", r.cracks.shellsUndone)
        .endObject();
    json.key("degenerate")
        .beginObject()
        .member("found", r.degenerate.found)
        .member("flipped", r.degenerate.flipped)
        .member("collapsed", r.degenerate.collapsed)
        .member("left", r.degenerate.left)
        .member("shellsUndone", r.degenerate.shellsUndone)
        .endObject();
    json.key("winding")
        .beginObject()
        .member("trianglesFlipped", r.winding.trianglesFlipped)
        .member("shellsUndone", r.winding.shellsUndone)
        .endObject();
    json.key("orientation")
        .beginObject()
        .member("shellsTurned", r.orientation.shellsTurned)
        .member("voidsTurned", r.orientation.voidsTurned)
        .endObject();
    json.key("holes")
        .beginObject()
        .member("found", r.holes.found)
        .member("filled", r.holes.filled)
        .member("trianglesAdded", r.holes.trianglesAdded)
        .member("largeFilled", r.holes.largeFilled)
        .member("tooLarge", r.holes.tooLarge)
        .member("notFilled", r.holes.notFilled)
        .member("shellsUndone", r.holes.shellsUndone)
        .endObject();
    json.key("fragments")
        .beginObject()
        .member("shellsRemoved", r.fragments.shellsRemoved)
        .member("trianglesRemoved", r.fragments.trianglesRemoved)
        .endObject();
    // The first call closes "steps", the second the object opened at the top; each step has closed
    // its own.
    json.endObject().endObject();
}

} // namespace stlio
