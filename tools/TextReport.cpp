/*
 * Turns one FileReport into text for a reader: either a block of indented facts or a single
 * failure line, written to the stream the caller passes. The block runs from the path through the
 * log, format, mesh figures and outcome to the model tree, leaving out the parts whose data the
 * report lacks. Small helpers build the strings for numbers, units and names, and nothing is kept
 * between calls.
 */
#include "TextReport.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>

namespace stlio {

namespace {

// The label is padded to 16 columns so that the values line up; a longer label would push its
// value to the right.
void printFact(std::FILE* out, const char* what, const std::string& value) {
    fmt::print(out, "  {:<16}{}\n", what, value);
}

// A text on one line: line breaks and other control bytes written as escapes.
std::string oneLine(const std::string& text) {
    std::string line;
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up, as in UTF-8 names, would compare below 0x20
        // without this cast and be escaped.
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
    // The empty string padded to a computed width is the indent: 4 spaces at depth 0, 8 at depth
    // 2.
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
    // NaN and infinity must leave here, since their logarithm could not be converted to an int
    // below.
    if (!std::isfinite(value) || magnitude < 1e-4 || magnitude >= 1e12)
        return fmt::format("{:.6g}", value);
    // The floored logarithm is the place of the leading digit: 24384.2 gives 4 and so 1 decimal,
    // 0.0125 gives -2 and so 7, printed as 0.0125000 before trimming. From 1e6 up the count stays
    // at 0, so 1234567 keeps all seven digits.
    const int decimals = std::max(0, 5 - static_cast<int>(std::floor(std::log10(magnitude))));
    std::string text = fmt::format("{:.{}f}", value, decimals);
    // Zeros are trimmed only behind a decimal point; otherwise 1000000 would shrink to 1.
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
    }
    return text == "-0" ? "0" : text;
}

// Without a unit the power is dropped too, so that a bare number carries no stray exponent.
std::string withUnit(const std::string& value, const std::string& unit, const char* power = "") {
    return unit.empty() ? value : fmt::format("{} {}{}", value, unit, power);
}

void printMesh(std::FILE* out, const MeshStats& mesh, const std::string& unit) {
    std::string counts = fmt::format("{} vertices, {} triangles", mesh.vertices, mesh.triangles);
    if (mesh.degenerateTriangles > 0)
        counts += fmt::format(" ({} degenerate)", mesh.degenerateTriangles);
    printFact(out, "after clean-up", counts);

    const auto& lo = mesh.lower;
    const auto& hi = mesh.upper;
    const std::string box =
        fmt::format("x {} .. {}, y {} .. {}, z {} .. {}", number(lo[0]), number(hi[0]),
                    number(lo[1]), number(hi[1]), number(lo[2]), number(hi[2]));
    const std::string size = fmt::format(" (size {} x {} x {})", number(hi[0] - lo[0]),
                                         number(hi[1] - lo[1]), number(hi[2] - lo[2]));
    printFact(out, "bounding box", withUnit(box, unit) + size);
    printFact(out, "surface area", withUnit(number(mesh.area), unit, "²"));
    if (mesh.closed()) {
        const char* facing = mesh.signedVolume >= 0 ? "outwards" : "inwards";
        printFact(out, "volume",
                  withUnit(number(std::fabs(mesh.signedVolume)), unit, "³") +
                      fmt::format(" (closed; triangles face {})", facing));
    } else {
        printFact(out, "volume", "none: the mesh is not closed");
    }
    printFact(out, "edges",
              fmt::format("{}: {} used by one triangle, {} by two, {} by more than two; {}",
                          mesh.edges, mesh.openEdges, mesh.manifoldEdges, mesh.overusedEdges,
                          mesh.closed() ? "closed" : "not closed"));
}

std::string outcomeInWords(const FileReport& report) {
    switch (report.outcome) {
    case Outcome::Complete: {
        // A complete outcome requires report.model to be set, since it is dereferenced here.
        const ModelSummary& model = *report.model;
        return fmt::format("complete model: product \"{}\" with shape \"{}\"", model.productName,
                           model.shapeName);
    }
    case Outcome::Malformed:
        return fmt::format("model without product: {}", report.reason);
    case Outcome::NotOpened:
        return fmt::format("not imported: {}", report.reason);
    case Outcome::Internal:
        return fmt::format("not imported: {}", report.reason);
    }
    // Reached only by an outcome that no case above handles, which gives an empty text.
    return {};
}

} // namespace

std::string printableHeader(const std::string& header) {
    std::string line;
    for (const char c : header) {
        if (c == '\n' || c == '\r')
            break;
        const auto byte = static_cast<unsigned char>(c);
        // Control bytes are replaced one for one, unlike the longer escapes of oneLine; bytes from
        // 0x80 up pass unchanged.
        line.push_back(byte < 0x20 || byte == 0x7f ? '?' : c);
    }
    return line;
}

void printTextReport(std::FILE* out, const FileReport& report, const TextStyle& style) {
    fmt::print(out, "{}\n", report.path);
    if (style.log)
        for (const std::string& line : report.log)
            fmt::print(out, "  log: {}\n", line);
    if (report.classified) {
        printFact(out, "format",
                  fmt::format("{} STL, header \"{}\"", report.binary ? "binary" : "ASCII",
                              printableHeader(report.header)));
        printFact(out, "triangles read", fmt::format("{}", report.trianglesRead));
    }
    // The unit comes from the model, so a mesh without a model is printed in bare numbers.
    if (report.mesh)
        printMesh(out, *report.mesh, report.model ? report.model->lengthUnit : std::string());
    printFact(out, "outcome", outcomeInWords(report));
    if (style.tree && report.model) {
        fmt::print(out, "  model tree\n");
        printTree(out, report.model->root, 0);
    }
}

void printFailureLine(std::FILE* out, const FileReport& report) {
    if (report.outcome == Outcome::Complete)
        return;
    std::string line = fmt::format("stlio: {}: {}", report.path, report.reason);
    if (report.outcome == Outcome::Malformed)
        line += ", the model has no product";
    // Code 0 adds no suffix; code 3 with an empty message adds " (error 3)".
    if (report.importError != 0) {
        if (report.errorMessage.empty())
            line += fmt::format(" (error {})", report.importError);
        else
            line += fmt::format(" (error {}: {})", report.importError, report.errorMessage);
    }
    fmt::print(out, "{}\n", line);
}

} // namespace stlio
