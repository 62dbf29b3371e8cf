/*
 * Builds the report page as strings, in pieces that must be joined in order: the beginning leaves
 * the table body open, each entry adds a row and the data of its view, and the end closes the
 * table and adds canvas, legend, colours and scripts. A row's cells and the verdict of soundFile()
 * come from the same RowFigures, summed over the file's mesh and those of its solids. Text taken
 * from a report passes through htmlText(), and embedded style and script code through
 * elementText(). No state is kept between calls.
 */
#include "HtmlPage.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include <fmt/format.h>

#include "PartView.h"
#include "PathText.h"
#include "ViewColours.h"

namespace stlio {

// The files the build embeds (page/EmbedFile.cmake): three.js and the page's own style and
// script.
extern const std::string_view threeJs;
// A const at namespace scope has internal linkage by default, so the definitions of these three
// must be extern as well, or the link fails.
extern const std::string_view pageStyle;
extern const std::string_view pageScript;

namespace {

// `code` as the text of a <script> or <style> element: "</" before "script" or "style" in any
// case would end the element early, and is written "<\/" (the same in a JavaScript string, a
// regular expression or a comment).
std::string elementText(std::string_view code) {
    std::string out;
    out.reserve(code.size());
    for (std::size_t i = 0; i < code.size(); ++i) {
        // The character goes out before the test, so the backslash lands between "<" and "/":
        // "</Script>" becomes "<\/Script>".
        out += code[i];
        if (code[i] != '<' || i + 1 >= code.size() || code[i + 1] != '/')
            continue;
        // i + 2 is at most the size here, so substr() cannot throw; near the end it returns fewer
        // than six characters, which then match neither word.
        std::string next(code.substr(i + 2, 6));
        // Setting bit 0x20 lowers ASCII letters. It turns no other character into a letter, so it
        // cannot cause a false match, and only this copy is changed, not the output.
        for (char& c : next)
            c = static_cast<char>(c | 0x20);
        if (next.starts_with("script") || next.starts_with("style"))
            out += '\\';
    }
    return out;
}

// `values` in base64 as little-endian bytes, whatever the machine's order.
template <typename Unsigned>
std::string littleEndianBase64(std::span<const Unsigned> values) {
    // On a little-endian machine the values' own bytes.
    if constexpr (std::endian::native == std::endian::little) {
        // size_bytes() and not size(): the view counts bytes, two or four for each value.
        return base64({reinterpret_cast<const char*>(values.data()), values.size_bytes()});
    } else {
        // Lowest byte first: the 16-bit value 0x1234 gives the bytes 34 12.
        std::string bytes;
        bytes.reserve(values.size() * sizeof(Unsigned));
        for (const Unsigned value : values)
            for (std::size_t b = 0; b < sizeof(Unsigned); ++b)
                bytes += static_cast<char>((value >> (8 * b)) & 0xFF);
        return base64(bytes);
    }
}

// A float as JSON: finite by construction of the view's box.
std::string number(double value) {
    // JSON has no form for NaN or infinity, and one such word would make the whole array of parts
    // unreadable. For finite values "{}" writes the shortest decimal that reads back as the same
    // double.
    return std::isfinite(value) ? fmt::format("{}", value) : "0";
}

// One part's view as the page's script reads it: numbers and base64 only.
void appendPartJson(std::string& out, const PartView& view) {
    const std::size_t vertices = view.positions.size() / 3;
    // Three coordinates make a vertex. Up to 65535 vertices the highest index is 65534, so 16 bits
    // hold each index; from 65536 vertices on, 32 bits are used. Index 65535, which WebGL 2 takes
    // as a primitive restart, is thus not written in the narrow form.
    const bool wide = vertices > 0xFFFF;
    std::string triangles;
    if (wide) {
        triangles = littleEndianBase64(std::span<const std::uint32_t>(view.triangles));
    } else {
        // The conversion to 16 bits loses nothing as long as each index is below the vertex count,
        // which `wide` has just limited.
        std::vector<std::uint16_t> narrow(view.triangles.begin(), view.triangles.end());
        triangles = littleEndianBase64(std::span<const std::uint16_t>(narrow));
    }
    // Doubled braces are fmt's way to write a single one. The base64 strings are appended outside
    // the format calls, between the quotes that these open and close.
    out += fmt::format("{{\"lower\":[{},{},{}],\"upper\":[{},{},{}],\"positions\":\"",
                       number(view.lower[0]), number(view.lower[1]), number(view.lower[2]),
                       number(view.upper[0]), number(view.upper[1]), number(view.upper[2]));
    out += littleEndianBase64(std::span<const std::uint16_t>(view.positions));
    // "wide" tells the reader whether to decode the triangle bytes as 32-bit or 16-bit indices; it
    // must come from the same test that chose the encoding above.
    out += fmt::format("\",\"wide\":{},\"triangles\":\"", wide ? "true" : "false");
    out += triangles;
    out +=
        fmt::format("\",\"turnedFrom\":{},\"shownTriangles\":{},\"meshTriangles\":{},\"edges\":[",
                    view.turnedFrom, view.shownTriangles(), view.meshTriangles);
    // One string for each kind of defect, in index order. A kind without edges still takes its
    // place, since the position is all that tells the kinds apart.
    for (std::size_t k = 0; k < defectKinds; ++k) {
        out += k == 0 ? "\"" : ",\"";
        out += littleEndianBase64(std::span<const std::uint16_t>(view.edges[k]));
        out += '"';
    }
    out += fmt::format("],\"meshEdges\":[{},{},{}]}}", view.meshEdges[0], view.meshEdges[1],
                       view.meshEdges[2]);
}

// The figures of a row: of the file's mesh, or added up over its solids (--split-solids).
struct RowFigures {
    // The flags below start as true and are only ever and-ed, so without a mesh they still read as
    // closed, consistent and finite. Look at `mesh` before believing them.
    bool mesh = false; // any mesh at all
    long long triangles = 0;
    bool closed = true;
    bool consistent = true;
    bool finite = true;
    bool volume = true; // every mesh has one
    // Meaningful only when `volume` and `finite` are both true at the end: add() sums whatever
    // each mesh holds, even one without a volume.
    double volumeSum = 0;
    long long open = 0, overused = 0, inconsistent = 0, turned = 0;

    void add(const MeshMeasures& m) {
        mesh = true;
        triangles += m.triangles;
        closed = closed && m.closed();
        consistent = consistent && m.census.consistent();
        finite = finite && m.finite();
        volume = volume && m.hasVolume();
        // The absolute value is taken mesh by mesh, so that solids wound in opposite ways do not
        // cancel: signed volumes of 8 and -8 add up to 16, not 0.
        volumeSum += std::fabs(m.nested ? m.partVolume : m.signedVolume);
        open += m.census.openEdges;
        overused += m.census.overusedEdges;
        inconsistent += m.census.inconsistentEdges;
        turned += m.shellsTurned;
    }
};

// Solids without a mesh, such as empty ones, add nothing, so the flags speak only for the meshes
// that are there. Only the direct solids are visited.
RowFigures figuresOf(const FileReport& report) {
    RowFigures figures;
    if (report.mesh)
        figures.add(*report.mesh);
    for (const FileReport& solid : report.solids)
        if (solid.mesh)
            figures.add(*solid.mesh);
    return figures;
}

// Joins the defects that occur with commas: one open edge and two turned shells give "1 open edge,
// 2 shells face the wrong way". The result is plain text, which the caller still has to escape.
std::string defectsText(const RowFigures& f) {
    std::vector<std::string> parts;
    if (f.open > 0)
        parts.push_back(fmt::format("{} open {}", f.open, f.open == 1 ? "edge" : "edges"));
    if (f.overused > 0)
        parts.push_back(fmt::format("{} {} used by more than two", f.overused,
                                    f.overused == 1 ? "edge" : "edges"));
    if (f.inconsistent > 0)
        parts.push_back(fmt::format("{} {} run the same way by both", f.inconsistent,
                                    f.inconsistent == 1 ? "edge" : "edges"));
    if (f.turned > 0)
        parts.push_back(fmt::format("{} {} the wrong way", f.turned,
                                    f.turned == 1 ? "shell faces" : "shells face"));
    if (!f.finite)
        parts.push_back("NaN or infinite coordinates");
    if (parts.empty())
        return "none";
    std::string text = parts.front();
    for (std::size_t i = 1; i < parts.size(); ++i)
        text += ", " + parts[i];
    return text;
}

// The views of the file: its own, or its solids' (--split-solids).
std::vector<const PartView*> viewsOf(const FileReport& report) {
    // The pointers refer into `report`, which must outlive the vector and stay unchanged while it
    // is in use.
    std::vector<const PartView*> views;
    if (report.view)
        views.push_back(&*report.view);
    for (const FileReport& solid : report.solids)
        if (solid.view)
            views.push_back(&*solid.view);
    return views;
}

// The table's picture cell, from the first view that has a picture.
std::string pictureCell(const std::vector<const PartView*>& views) {
    // The picture is embedded as a data: URL, the one image source that the page's
    // Content-Security-Policy allows.
    for (const PartView* view : views)
        if (!view->thumbnail.empty())
            return "<td class=\"picture\"><img alt=\"\" src=\"data:image/png;base64," +
                   base64(view->thumbnail) + "\"></td>";
    // The empty cell keeps the later columns under their headings.
    return "<td class=\"picture\"></td>";
}

// Colours without a legend text are left out here, though pageEnd() still lists them for the
// script.
std::string legend() {
    std::string out = "<p class=\"legend\">";
    for (const ViewColour& c : viewColours())
        if (c.legend)
            out += fmt::format("<span><i style=\"background:{}\"></i>{}</span>", c.hex, c.legend);
    return out + "</p>";
}

} // namespace

std::string htmlText(std::string_view text) {
    const std::string printable = printablePath(text);
    std::string out;
    out.reserve(printable.size());
    // Escaping runs after printablePath() and in a single pass, so the "&" of a reference just
    // written is not escaped again: a<b&c becomes a&lt;b&amp;c.
    for (const char c : printable) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

bool soundFile(const FileReport& report) {
    if (report.outcome != Outcome::Complete)
        return false;
    const RowFigures f = figuresOf(report);
    // `mesh` has to be asked first: a complete file without any mesh would otherwise pass, as its
    // flags are still at their initial true and its counts at 0.
    return f.mesh && f.closed && f.consistent && f.finite && f.turned == 0;
}

std::string pageBeginning(std::size_t files) {
    // The policy starts from 'none', so the page's own inline scripts and styles, the legend's
    // style attributes and the data: pictures each need the exception given here. A resource added
    // by URL would be blocked.
    std::string out = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                      // Nothing from outside the page: no request can be made, whatever it holds.
                      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
                      "script-src 'unsafe-inline'; style-src 'unsafe-inline'; img-src data:\">\n"
                      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    out += fmt::format("<title>stlio report: {} {}</title>\n<style>\n", files,
                       files == 1 ? "file" : "files");
    out += elementText(pageStyle);
    // The counts of broken and shown files are left empty, because this piece is written before
    // the files' results are known; only the total is filled in.
    out += fmt::format(
        "</style>\n</head>\n<body>\n<header><h1>stlio report</h1>\n<p><span "
        "id=\"file-count\">{}</span> {}, <span id=\"broken-count\"></span> not sound "
        "(not a complete model, or a mesh that is open, inconsistently wound or facing the "
        "wrong way). <label><input type=\"checkbox\" id=\"broken-only\"> only the broken "
        "ones</label> (<span id=\"shown-count\"></span> shown). Click a row to see it in 3D; "
        "drag to rotate, scroll to zoom.</p></header>\n",
        files, files == 1 ? "file" : "files");
    // Eight columns, whose order pageEntry() has to follow in both of its branches. The table and
    // its body stay open for the rows.
    out += "<main>\n<div id=\"table-side\">\n<table id=\"files\">\n<thead><tr>"
           "<th>picture</th><th class=\"sortable\">file</th><th class=\"sortable\">outcome</th>"
           "<th class=\"sortable\">triangles</th><th class=\"sortable\">closed</th>"
           "<th class=\"sortable\">winding</th><th class=\"sortable\">volume</th>"
           "<th class=\"sortable\">defects</th></tr></thead>\n<tbody>\n";
    return out;
}

std::string pageEntry(const FileReport& report) {
    const RowFigures f = figuresOf(report);
    const std::vector<const PartView*> views = viewsOf(report);
    const bool complete = report.outcome == Outcome::Complete;
    std::string classes = soundFile(report) ? "sound" : "broken";
    // Set by the views and not by the figures: the class marks a row that is followed by a data
    // element, which is written under the same condition below.
    if (!views.empty())
        classes += " has-mesh";
    std::string out = fmt::format("<tr class=\"{}\">", classes);
    out += pictureCell(views);
    out += "<td class=\"name\">" + htmlText(report.path) + "</td>";
    out += fmt::format("<td class=\"outcome{}\">{}</td>", complete ? "" : " failed",
                       htmlText(outcomeName(report)));
    if (f.mesh) {
        // data-v carries the bare value beside the text shown, so that sorting need not parse the
        // text. A volume of 1234567.8 is shown as 1.23457e+06 but keeps all its digits in data-v.
        out += fmt::format("<td class=\"number\" data-v=\"{0}\">{0}</td>", f.triangles);
        out += fmt::format("<td data-v=\"{}\">{}</td>", f.closed ? 1 : 0, f.closed ? "yes" : "no");
        out += fmt::format("<td data-v=\"{}\">{}</td>", f.consistent ? 1 : 0,
                           f.consistent ? "consistent" : "inconsistent");
        // If one solid has no volume, the sum would be a partial figure that looks like a total,
        // so the cell stays empty.
        if (f.volume && f.finite)
            out += fmt::format("<td class=\"number\" data-v=\"{0}\">{1}</td>", f.volumeSum,
                               fmt::format("{:.6g}", f.volumeSum));
        else
            out += "<td class=\"number\" data-v=\"\"></td>";
        // Non-finite coordinates count as one more defect, so the value is 0 exactly when the text
        // is "none".
        const long long defects = f.open + f.overused + f.inconsistent + f.turned;
        out += fmt::format("<td data-v=\"{}\">{}</td>", defects + (f.finite ? 0 : 1),
                           htmlText(defectsText(f)));
    } else {
        // Four empty cells and the one with the reason match the five that a row with a mesh
        // writes, so the columns stay aligned.
        out += "<td class=\"number\" data-v=\"\"></td><td data-v=\"\"></td><td data-v=\"\"></td>"
               "<td class=\"number\" data-v=\"\"></td>";
        // Why there is no mesh: the reason may quote the file.
        const std::string why = complete ? std::string("no mesh") : report.reason;
        out += "<td data-v=\"\">" + htmlText(why) + "</td>";
    }
    out += "</tr>\n";
    if (!views.empty()) {
        // HTML allows script elements between table rows, so the parser leaves this one right
        // after its row, and the JSON type keeps it from running. The content needs no
        // elementText(), since numbers, fixed names and base64 hold no "<".
        out += "<script type=\"application/json\" class=\"part\">[";
        for (std::size_t v = 0; v < views.size(); ++v) {
            if (v > 0)
                out += ',';
            appendPartJson(out, *views[v]);
        }
        out += "]</script>\n";
    }
    return out;
}

std::string pageEnd() {
    std::string out = "</tbody>\n</table>\n</div>\n<div id=\"view-side\">\n"
                      "<div id=\"view-box\"><canvas id=\"view\"></canvas></div>\n"
                      "<p id=\"view-caption\"></p>\n";
    out += legend();
    out += "\n</div>\n</main>\n<script type=\"application/json\" id=\"colours\">{";
    // The same list feeds the legend, so the page's key and the colours handed to the script
    // agree. Names and values go in unescaped and must hold no quote or backslash.
    const std::vector<ViewColour>& colours = viewColours();
    for (std::size_t c = 0; c < colours.size(); ++c)
        out += fmt::format("{}\"{}\":\"{}\"", c == 0 ? "" : ",", colours[c].name, colours[c].hex);
    out += "}</script>\n<script>\n";
    // Classic scripts run in document order: three.js has to stand before the page's script that
    // uses it, and both after the table, the canvas and the colours, so that these exist when the
    // scripts run.
    out += elementText(threeJs);
    out += "\n</script>\n<script>\n";
    out += elementText(pageScript);
    out += "</script>\n</body>\n</html>\n";
    return out;
}

} // namespace stlio
