#include "TextReport.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "PartsReport.h"

namespace stlio {

namespace {

void printFact(std::FILE* out, const char* what, const std::string& value) {
    fmt::print(out, "  {:<16}{}\n", what, value);
}

// A text on one line: line breaks and other control bytes written as escapes.
std::string oneLine(const std::string& text) {
    std::string line;
    for (const char c : text) {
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
std::string number(double value) {
    const double magnitude = std::fabs(value);
    if (magnitude == 0.0)
        return "0";
    if (!std::isfinite(value) || magnitude < 1e-4 || magnitude >= 1e12)
        return fmt::format("{:.6g}", value);
    const int decimals = std::max(0, 5 - static_cast<int>(std::floor(std::log10(magnitude))));
    std::string text = fmt::format("{:.{}f}", value, decimals);
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
    }
    return text == "-0" ? "0" : text;
}

std::string withUnit(const std::string& value, const std::string& unit, const char* power = "") {
    return unit.empty() ? value : fmt::format("{} {}{}", value, unit, power);
}

// Why a mesh gets no volume, or the volume and which way its triangles face.
std::string volumeText(const EdgeCensus& census, double signedVolume, bool finite,
                       const std::string& unit) {
    if (!finite)
        return "none: coordinates that are not finite";
    if (!census.closed())
        return "none: the mesh is not closed";
    if (!census.consistent())
        return fmt::format("none: closed, but {} edges are run the same way by both their "
                           "triangles (reversed facets)",
                           census.inconsistentEdges);
    return withUnit(number(std::fabs(signedVolume)), unit, "³") +
           fmt::format(" (closed; triangles face {})", signedVolume >= 0 ? "outwards" : "inwards");
}

std::string windingText(const EdgeCensus& census) {
    if (census.consistent())
        return "consistent: every edge two triangles share is run once each way";
    return fmt::format("inconsistent: {} of {} shared edges are run the same way by both "
                       "their triangles",
                       census.inconsistentEdges, census.manifoldEdges);
}

constexpr int shellsListed = 10; // more would bury the rest of the report

void printShells(std::FILE* out, const MeshMeasures& mesh, const std::string& unit) {
    if (mesh.shells.size() <= 1) {
        printFact(out, "shells", fmt::format("{}", mesh.shells.size()));
        return;
    }
    printFact(out, "shells",
              fmt::format("{}: separate parts, no edge shared between them", mesh.shells.size()));
    for (std::size_t i = 0; i < mesh.shells.size() && i < shellsListed; ++i) {
        const ShellMeasures& shell = mesh.shells[i];
        fmt::print(out, "    shell {}: {} triangles, volume {}\n", i + 1, shell.triangles,
                   volumeText(shell.census, shell.signedVolume, mesh.finite(), unit));
    }
    if (mesh.shells.size() > shellsListed)
        fmt::print(out, "    ... and {} more\n", mesh.shells.size() - shellsListed);
}

void printCleanup(std::FILE* out, const CleanupCounts& done) {
    std::string collapsed = fmt::format("{} collapsed triangles dropped", done.degenerateRemoved);
    if (done.degenerateRemoved > 0)
        collapsed += fmt::format(" ({} written with equal corners)",
                                 std::min(done.degenerateWritten, done.degenerateRemoved));
    printFact(out, "clean-up",
              fmt::format("{} vertices merged, {}, {} duplicates removed, {} unused vertices "
                          "dropped",
                          done.verticesMerged, collapsed, done.duplicatesRemoved,
                          done.unusedVerticesRemoved));
}

void printMesh(std::FILE* out, const MeshMeasures& mesh, const std::string& unit) {
    std::string counts = fmt::format("{} vertices, {} triangles", mesh.vertices, mesh.triangles);
    if (mesh.degenerateTriangles > 0)
        counts += fmt::format(" ({} degenerate)", mesh.degenerateTriangles);
    printFact(out, "after clean-up", counts);

    if (!mesh.finite()) {
        printFact(out, "non-finite",
                  fmt::format("{} vertices with a NaN or infinite coordinate: no bounding box, "
                              "area or volume",
                              mesh.nonFiniteVertices));
    } else if (mesh.triangles == mesh.degenerateTriangles) {
        printFact(out, "bounding box", "none: no triangle is left");
    } else {
        const auto& lo = mesh.lower;
        const auto& hi = mesh.upper;
        const std::string box =
            fmt::format("x {} .. {}, y {} .. {}, z {} .. {}", number(lo[0]), number(hi[0]),
                        number(lo[1]), number(hi[1]), number(lo[2]), number(hi[2]));
        const std::string size = fmt::format(" (size {} x {} x {})", number(hi[0] - lo[0]),
                                             number(hi[1] - lo[1]), number(hi[2] - lo[2]));
        printFact(out, "bounding box", withUnit(box, unit) + size);
        printFact(out, "surface area", withUnit(number(mesh.area), unit, "²"));
    }
    printFact(out, "volume", volumeText(mesh.census, mesh.signedVolume, mesh.finite(), unit));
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
                          "part faces inwards; {} facets with a zero normal kept as read",
                          report.zeroNormalFacets));
}

std::string outcomeInWords(const FileReport& report) {
    switch (report.outcome) {
    case Outcome::Complete: {
        const ModelSummary& model = *report.model;
        return fmt::format("complete model: product \"{}\" with shape \"{}\"", model.productName,
                           model.shapeName);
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
    return {};
}

} // namespace

void printTextReport(std::FILE* out, const FileReport& report, const TextStyle& style) {
    if (!report.solids.empty())
        return printSolidsText(out, report, style);
    fmt::print(out, "{}\n", report.path);
    if (style.log)
        for (const std::string& line : report.log)
            fmt::print(out, "  log: {}\n", line);
    if (report.classified) {
        printFact(
            out, "format",
            fmt::format("{} STL, title \"{}\"", report.binary ? "binary" : "ASCII", report.title));
        printFact(out, "triangles read", fmt::format("{}", report.trianglesRead));
        if (report.binary)
            printBinaryConvention(out, report);
    }
    if (report.mesh) {
        if (report.cleanup)
            printCleanup(out, *report.cleanup);
        printMesh(out, *report.mesh, report.model ? report.model->lengthUnit : std::string());
    }
    printOutputFact(out, report);
    printFact(out, "outcome", outcomeInWords(report));
    if (style.tree && report.model) {
        fmt::print(out, "  model tree\n");
        printTree(out, report.model->root, 0);
    }
}

void printFailureLine(std::FILE* out, const FileReport& report) {
    printOutputFailure(out, report);
    if (!report.solids.empty()) {
        for (const FileReport& solid : report.solids)
            printFailureLine(out, solid);
        return;
    }
    if (report.outcome == Outcome::Complete)
        return;
    std::string line = fmt::format("stlio: {}: {}", report.path, report.reason);
    if (report.outcome == Outcome::Malformed || report.outcome == Outcome::TooLarge)
        line += ", the model has no product";
    if (report.importError != 0) {
        if (report.errorMessage.empty())
            line += fmt::format(" (error {})", report.importError);
        else
            line += fmt::format(" (error {}: {})", report.importError, report.errorMessage);
    }
    if (!report.hint.empty())
        line += fmt::format("; {}", report.hint);
    fmt::print(out, "{}\n", line);
}

void printWarningLines(std::FILE* out, const FileReport& report) {
    for (const FileReport& solid : report.solids)
        printWarningLines(out, solid);
    for (const std::string& warning : report.warnings)
        fmt::print(out, "stlio: {}: warning: {}\n", report.path, warning);
}

} // namespace stlio
