/*
 * Writes the report on one file as indented facts, and its failure and warnings as single lines.
 * printTextReport goes from the path through log, format, clean-up, mesh and repair to the
 * outcome, skipping parts whose optional data is absent; a report that holds solids goes to
 * printSolidsText instead. The text helpers return strings and the print functions write them.
 * printFailureLine and printWarningLines reach the solids by recursion. failureDetails serves both
 * the outcome line and the failure line, so the two agree on code, message and hint.
 */
#include "TextReport.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include <fmt/format.h>

#include "PartsReport.h"
#include "PathText.h"
#include "RepairWords.h"
#include "ReportWords.h"

namespace stlio {

namespace {

// A text on one line: line breaks and other control bytes written as escapes.
std::string oneLine(const std::string& text) {
    std::string line;
    for (const char c : text) {
        // Where char is signed, a byte from 0x80 up is negative and would pass for a control byte
        // below. As unsigned it is kept, so UTF-8 names stay readable, while 0x1b becomes \x1b.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n')
            line += "\\n";
        else if (c == '\r')
            line += "\\r";
        else if (byte < 0x20 || byte == 0x7f)
            line += fmt::format("\\x{:02x}", byte);
        else
            line.push_back(c);
    }
    return line;
}

// Prints a node before its children, each level two columns further in: depth 0 starts after 4
// spaces, depth 2 after 8. An empty name or detail is left out together with its quotes or comma.
void printTree(std::FILE* out, const TreeNode& node, int depth) {
    std::string line = fmt::format("{:{}}{}: {}", "", 4 + 2 * depth, node.role, node.className);
    if (!node.name.empty())
        line += fmt::format(" \"{}\"", oneLine(node.name));
    if (!node.detail.empty())
        line += fmt::format(", {}", node.detail);
    fmt::print(out, "{}\n", line);
    for (const TreeNode& child : node.children)
        printTree(out, child, depth + 1);
}

// Six significant digits without an exponent for everyday magnitudes: 1000000, 24384.2, 0.0125.
// With a `precision`, no digit below it: 0 for what is smaller.
std::string number(double value, double precision = 0) {
    const double magnitude = std::fabs(value);
    // A zero of either sign must end here, since the logarithm further down has no finite value
    // for it. With a precision of 5e-7, a value of -3.5e-15 reads as 0 too.
    if (magnitude == 0.0 || magnitude < precision)
        return "0";
    // These take the general format, which may use an exponent: 0.00005 gives 5e-05. A NaN fails
    // both comparisons above and is caught here by isfinite.
    if (!std::isfinite(value) || magnitude < 1e-4 || magnitude >= 1e12)
        return fmt::format("{:.6g}", value);
    // The power of ten of the leading digit sets the decimals: 24384.2 has power 4, so 5 - 4 = 1;
    // 0.0125 has power -2, so 7, which gives 0.0125000 before the zeros are cut. From 1000000 up
    // the difference is negative and is held at 0.
    int decimals = std::max(0, 5 - static_cast<int>(std::floor(std::log10(magnitude))));
    // A precision of 4.8e-7 has a -log10 of about 6.3, rounded up to 7, so at most 7 decimals
    // remain. For a precision above 1 the bound is held at 0.
    if (precision > 0)
        decimals =
            std::min(decimals, std::max(0, static_cast<int>(std::ceil(-std::log10(precision)))));
    std::string text = fmt::format("{:.{}f}", value, decimals);
    // Zeros are cut only where there is a decimal point: 3.00000 becomes 3, but the zeros of
    // 1000000 belong to the number.
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
    }
    return text == "-0" ? "0" : text;
}

// Without a unit the power is dropped as well, so the value stands alone; 12 with "mm" and "³"
// gives "12 mm³".
std::string withUnit(const std::string& value, const std::string& unit, const char* power = "") {
    return unit.empty() ? value : fmt::format("{} {}{}", value, unit, power);
}

// Why a mesh gets no volume, or the volume and which way its triangles face.
std::string volumeText(const EdgeCensus& census, double signedVolume, bool finite,
                       const std::string& unit, const char* what = "") {
    // The first test that fails gives the reason, so a mesh that is both open and inconsistently
    // wound is reported as not closed.
    if (!finite)
        return "none: coordinates that are not finite";
    if (!census.closed())
        return "none: the mesh is not closed";
    if (!census.consistent())
        return fmt::format("none: closed, but {} the same way by both {} triangles (reversed "
                           "facets)",
                           counted(census.inconsistentEdges, "edge is run", "edges are run"),
                           census.inconsistentEdges == 1 ? "its" : "their");
    // The sign only tells the facing and is taken off the figure: -24 in mm reads "24 mm³ (closed;
    // triangles face inwards)".
    return withUnit(number(std::fabs(signedVolume)), unit, "³") +
           fmt::format(" (closed; {}triangles face {})", what,
                       signedVolume >= 0 ? "outwards" : "inwards");
}

// The volume of the whole mesh: the solid its shells bound as they nest, whichever way each is
// wound, and which way they face: a part's triangles outwards, a void's inwards.
std::string meshVolumeText(const MeshMeasures& mesh, const std::string& unit) {
    const auto shells = static_cast<long long>(mesh.shells.size());
    const bool voids = std::any_of(mesh.shells.begin(), mesh.shells.end(),
                                   [](const ShellMeasures& shell) { return shell.isVoid(); });
    // Either no shell is turned against its nesting or all are, so one phrase can cover the whole
    // mesh.
    const bool uniform = mesh.shellsTurned == 0 || mesh.shellsTurned == shells;
    // volumeText is enough for a mesh without voids whose shells all face one way, and it gives
    // the reason where there is no volume. Where nested is false the signed volume is shown, as
    // the phrases below speak of nesting.
    if (!mesh.nested || !mesh.hasVolume() || (!voids && uniform))
        return volumeText(mesh.census, mesh.signedVolume, mesh.finite(), unit);
    const std::string volume = withUnit(number(std::fabs(mesh.partVolume)), unit, "³");
    if (uniform)
        return volume + fmt::format(" (closed; triangles face {}, the voids' {})",
                                    mesh.shellsTurned == 0 ? "outwards" : "inwards",
                                    mesh.shellsTurned == 0 ? "inwards" : "outwards");
    // Mixed facing is given as a count: 1 turned shell of 3 reads "1 of 3 shells faces the wrong
    // way for how it nests".
    return volume + fmt::format(" (closed; {} of {} shells {} the wrong way for how {})",
                                mesh.shellsTurned, shells,
                                mesh.shellsTurned == 1 ? "faces" : "face",
                                mesh.shellsTurned == 1 ? "it nests" : "they nest");
}

// The count is set against manifoldEdges, the edges used by two triangles, because only those have
// a pair of directions to compare.
std::string windingText(const EdgeCensus& census) {
    if (census.consistent())
        return "consistent: every edge two triangles share is run once each way";
    return fmt::format("inconsistent: {} of {} shared edges {} run the same way by both their "
                       "triangles",
                       census.inconsistentEdges, census.manifoldEdges,
                       census.inconsistentEdges == 1 ? "is" : "are");
}

constexpr int shellsListed = 10; // more would bury the rest of the report

void printShells(std::FILE* out, const MeshMeasures& mesh, const std::string& unit) {
    // One shell needs no list: printMesh has already given the volume of the whole mesh on the
    // line before.
    if (mesh.shells.size() <= 1) {
        printFact(out, "shells", fmt::format("{}", mesh.shells.size()));
        return;
    }
    printFact(out, "shells",
              fmt::format("{}: separate parts, no edge shared between them", mesh.shells.size()));
    // Of 12 shells, ten are listed, numbered from 1, and the closing line says "... and 2 more".
    for (std::size_t i = 0; i < mesh.shells.size() && i < shellsListed; ++i) {
        const ShellMeasures& shell = mesh.shells[i];
        // finite() is asked of the whole mesh, so when it is false each listed shell reads "none",
        // whichever shell holds the bad vertex.
        fmt::print(out, "    shell {}: {}, volume {}\n", i + 1,
                   counted(shell.triangles, "triangle", "triangles"),
                   volumeText(shell.census, shell.signedVolume, mesh.finite(), unit,
                              shell.isVoid() ? "a void, " : ""));
    }
    if (mesh.shells.size() > shellsListed)
        fmt::print(out, "    ... and {} more\n", mesh.shells.size() - shellsListed);
}

void printCleanup(std::FILE* out, const CleanupCounts& done) {
    std::string collapsed = counted(done.degenerateRemoved, "collapsed triangle dropped",
                                    "collapsed triangles dropped");
    // The smaller count is taken so that the part in brackets cannot exceed the total before it:
    // with 5 written and 3 dropped it says 3.
    if (done.degenerateRemoved > 0)
        collapsed += fmt::format(" ({} written with equal corners)",
                                 std::min(done.degenerateWritten, done.degenerateRemoved));
    printFact(
        out, "clean-up",
        fmt::format("{}, {}, {}, {}",
                    counted(done.verticesMerged, "vertex merged", "vertices merged"), collapsed,
                    counted(done.duplicatesRemoved, "duplicate removed", "duplicates removed"),
                    counted(done.unusedVerticesRemoved, "unused vertex dropped",
                            "unused vertices dropped")));
}

void printMesh(std::FILE* out, const MeshMeasures& mesh, const std::string& unit) {
    std::string counts = fmt::format("{}, {}", counted(mesh.vertices, "vertex", "vertices"),
                                     counted(mesh.triangles, "triangle", "triangles"));
    if (mesh.degenerateTriangles > 0)
        counts += fmt::format(" ({} degenerate)", mesh.degenerateTriangles);
    printFact(out, "after clean-up", counts);

    // One of three forms is printed: a non-finite mesh gets a single line in place of box and
    // area, a mesh with nothing but degenerate triangles gets no box, and the rest get both. A
    // mesh of 0 triangles takes the second way, since 0 equals 0.
    if (!mesh.finite()) {
        printFact(out, "non-finite",
                  fmt::format("{} a NaN or infinite coordinate: no bounding box, area or volume",
                              counted(mesh.nonFiniteVertices, "vertex with", "vertices with")));
    } else if (mesh.triangles == mesh.degenerateTriangles) {
        printFact(out, "bounding box", "none: no triangle is left");
    } else {
        const auto& lo = mesh.lower;
        const auto& hi = mesh.upper;
        // Float coordinates hold about seven digits of the box's size: the digits below that
        // are the exporter's rounding (a corner at -3.5e-15 on a side of 4), not the part's.
        const double extent = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
        // Epsilon is about 1.19e-7, so a longest side of 4 gives a precision of about 4.8e-7. The
        // longest side serves all three axes, so a thin side is cut at the same decimal as the
        // long one.
        const double precision = extent * std::numeric_limits<float>::epsilon();
        const auto figure = [precision](double value) { return number(value, precision); };
        const std::string box =
            fmt::format("x {} .. {}, y {} .. {}, z {} .. {}", figure(lo[0]), figure(hi[0]),
                        figure(lo[1]), figure(hi[1]), figure(lo[2]), figure(hi[2]));
        const std::string size = fmt::format(" (size {} x {} x {})", figure(hi[0] - lo[0]),
                                             figure(hi[1] - lo[1]), figure(hi[2] - lo[2]));
        printFact(out, "bounding box", withUnit(box, unit) + size);
        // The area goes without the precision, which is a length and no measure for squared units.
        printFact(out, "surface area", withUnit(number(mesh.area), unit, "²"));
    }
    // No triangle, no surface: nothing to call closed, wound or enclosing.
    if (mesh.triangles == 0)
        return;
    printFact(out, "volume", meshVolumeText(mesh, unit));
    printShells(out, mesh, unit);
    const EdgeCensus& census = mesh.census;
    printFact(out, "edges",
              fmt::format("{}: {} used by one triangle, {} by two, {} by more than two; {}",
                          census.edges, census.openEdges, census.manifoldEdges,
                          census.overusedEdges, census.closed() ? "closed" : "not closed"));
    printFact(out, "winding", windingText(census));
}

// Said once per binary file: the importer's convention, so that "inwards" is not read as a
// fault of the file.
void printBinaryConvention(std::FILE* out, const FileReport& report) {
    printFact(out, "binary facets",
              fmt::format("stored clockwise about the normals in the file, so a well-made closed "
                          "part faces inwards; {} a zero normal kept as read",
                          counted(report.zeroNormalFacets, "facet with", "facets with")));
}

// What follows the reason on a failure line: the importer's code and message, then the hint.
std::string failureDetails(const FileReport& report) {
    // Each part brings its own leading space or semicolon, so the result goes straight behind a
    // reason: code 7, message "m" and hint "h" give " (error 7: m); h". With code 0 the message is
    // dropped along with the brackets, but a hint still shows.
    std::string details;
    if (report.importError != 0) {
        if (report.errorMessage.empty())
            details += fmt::format(" (error {})", report.importError);
        else
            details += fmt::format(" (error {}: {})", report.importError, report.errorMessage);
    }
    if (!report.hint.empty())
        details += fmt::format("; {}", report.hint);
    return details;
}

std::string outcomeInWords(const FileReport& report) {
    // Tested ahead of the outcome, so a solid without facets reads as empty whatever outcome its
    // report holds.
    if (report.solid && report.solid->empty)
        return "empty: the solid holds no facet, and nothing is lost";
    switch (report.outcome) {
    case Outcome::Complete: {
        // A Complete report must have its model set, as it is dereferenced without a test; the
        // mesh may be absent.
        const ModelSummary& model = *report.model;
        return fmt::format(
            "complete model{}: product \"{}\" with shape \"{}\"",
            report.mesh && report.mesh->triangles == 0 ? ", but empty (no triangle is left)" : "",
            model.productName, model.shapeName);
    }
    case Outcome::Malformed:
    case Outcome::TooLarge:
        return fmt::format("model without product: {}", report.reason);
    case Outcome::NotOpened:
        return fmt::format("not imported: {}", report.reason);
    case Outcome::Internal:
        // Not "not imported", which is a file the importer refused (status 1, not 3).
        return fmt::format("internal error: {}", report.reason);
    }
    // The switch has no default label, so a compiler can warn when an Outcome is added and not
    // handled; this return covers a value outside the cases.
    return {};
}

} // namespace

void printTextReport(std::FILE* out, const FileReport& report, const TextStyle& style) {
    if (!report.solids.empty())
        return printSolidsText(out, report, style);
    fmt::print(out, "{}\n", printablePath(report.path));
    // The importer's lines name the file as it is named: escaped as the path is.
    if (style.log)
        for (const std::string& line : report.log)
            fmt::print(out, "  log: {}\n", printablePath(line));
    if (report.classified) {
        printFact(out, "format",
                  fmt::format("{} STL, title {}", report.binary ? "binary" : "ASCII",
                              quoted(report.title)));
        printFact(out, "triangles read", fmt::format("{}", report.trianglesRead));
        if (report.binary)
            printBinaryConvention(out, report);
    }
    if (report.mesh) {
        if (report.cleanup)
            printCleanup(out, *report.cleanup);
        // The length unit comes from the model, so a mesh without one is shown in bare numbers.
        printMesh(out, *report.mesh, report.model ? report.model->lengthUnit : std::string());
    }
    if (report.repair)
        printRepairFacts(out, *report.repair);
    printOutputFact(out, report);
    printFact(out, "outcome",
              outcomeInWords(report) +
                  (style.failureInOutcome && report.outcome != Outcome::Complete
                       ? failureDetails(report)
                       : std::string()));
    if (style.tree && report.model) {
        fmt::print(out, "  model tree\n");
        printTree(out, report.model->root, 0);
    }
}

void printFailureLine(std::FILE* out, const FileReport& report) {
    // Called ahead of the return for a complete outcome, so it is reached for such reports too,
    // and through the recursion once for each solid.
    printOutputFailure(out, report);
    if (!report.solids.empty()) {
        for (const FileReport& solid : report.solids)
            printFailureLine(out, solid);
        printOutsideFailures(out, report);
        return;
    }
    if (report.outcome == Outcome::Complete)
        return;
    std::string line = fmt::format("stlio: {}: {}", printablePath(report.path), report.reason);
    // These are the two outcomes outcomeInWords calls a model without product; here the reason
    // leads and that fact follows it.
    if (report.outcome == Outcome::Malformed || report.outcome == Outcome::TooLarge)
        line += ", the model has no product";
    fmt::print(out, "{}{}\n", line, failureDetails(report));
}

// The solids' warnings come before the file's own, and each line names the path of the report that
// holds it.
void printWarningLines(std::FILE* out, const FileReport& report) {
    for (const FileReport& solid : report.solids)
        printWarningLines(out, solid);
    for (const std::string& warning : report.warnings)
        fmt::print(out, "stlio: {}: warning: {}\n", printablePath(report.path), warning);
}

} // namespace stlio
