#include "FailureReason.h"

#include <climits>
#include <cstdint>

#include <fmt/format.h>

#include "ReportWords.h"
#include "TitleText.h"
#include "stlErrors.h"
#include "stlFormat.h"

namespace stlio {

namespace {

constexpr long long leadBytes = znTranslatorStl::stlFormat::headerSize;
constexpr long long titleBytes = znTranslatorStl::stlFormat::titleSize;
constexpr long long recordBytes = znTranslatorStl::stlFormat::facetSize;

// The importer's mesh counts its vertices in an int: a binary file may announce at most a
// third of that, an ASCII file that many facets and vertices.
constexpr long long mostBinaryFacets = INT_MAX / 3;
constexpr long long mostAsciiCount = INT_MAX;

bool startsAsSolid(std::string_view lead) {
    const std::size_t text = lead.find_first_not_of(" \t\r\n");
    return text != std::string_view::npos && lead.substr(text).starts_with("solid");
}

// "solid" in any mix of cases other than the lower case the importer looks for, as written;
// empty when there is none.
std::string_view solidInOtherCase(std::string_view text) {
    constexpr std::string_view keyword = "solid";
    for (std::size_t at = 0; at + keyword.size() <= text.size(); ++at) {
        bool matches = true;
        for (std::size_t i = 0; i < keyword.size() && matches; ++i)
            matches = (text[at + i] | 0x20) == keyword[i];
        if (matches)
            return text.substr(at, keyword.size());
    }
    return {};
}

constexpr std::size_t firstLineShown = 60; // bytes; a longer line is cut and ends in "..."

// The first line of `text` that holds more than white space, quoted and escaped, cut at
// `firstLineShown` bytes (on a character boundary). `whole` tells whether `text` holds the whole
// file: otherwise a line that reaches its end goes on beyond it.
std::string firstLine(std::string_view text, bool whole) {
    const std::size_t start = text.find_first_not_of(" \t\r\n\f\v");
    if (start == std::string_view::npos)
        return "\"\"";
    text.remove_prefix(start);
    const std::size_t end = text.find_first_of("\r\n");
    bool cut = end == std::string_view::npos && !whole;
    std::string_view line = text.substr(0, end);
    if (line.size() > firstLineShown) {
        std::size_t keep = firstLineShown;
        while (keep > 0 && (static_cast<unsigned char>(line[keep]) & 0xc0) == 0x80)
            --keep; // not inside a UTF-8 sequence
        line = line.substr(0, keep);
        cut = true;
    }
    return quoted(escapeUnprintable(line)) + (cut ? "..." : "");
}

// For code 4 on a file whose first 84 bytes were read: the size its facet count needs as
// binary STL. Empty where the size would fit, which is not what the importer found.
std::string binarySizeHint(std::string_view lead, long long size) {
    const auto* count = reinterpret_cast<const unsigned char*>(lead.data() + titleBytes);
    const long long facets = std::uint32_t{count[0]} | std::uint32_t{count[1]} << 8 |
                             std::uint32_t{count[2]} << 16 | std::uint32_t{count[3]} << 24;
    const long long wanted = leadBytes + recordBytes * facets;
    if (wanted == size)
        return {};
    std::string hint = fmt::format("as binary STL its facet count {} needs {} bytes, and it has {}",
                                   facets, wanted, size);
    if (wanted > size)
        hint += fmt::format(" (room for {})", counted((size - leadBytes) / recordBytes,
                                                      "whole facet", "whole facets"));
    return hint;
}

std::string notStl() {
    return "not an STL file: its size does not fit binary STL and its first 84 bytes hold no "
           "\"solid\"";
}

// Code 4 on a file whose first 84 bytes `lead` were read, of `size` bytes by the file system.
// Text gets no binary hint: it names the word the importer missed, or the line it found.
Explanation explainFormat(std::string_view lead, long long size) {
    // The importer looks for the word in the bytes before the first zero byte.
    const std::string_view text = lead.substr(0, lead.find('\0'));
    if (const std::string_view other = solidInOtherCase(text); !other.empty())
        return {fmt::format("not an STL file: the importer needs \"solid\" in lower case in the "
                            "first 84 bytes, and found \"{}\"",
                            other),
                {}};
    if (isText(lead))
        return {"not an STL file: text without a \"solid\" line",
                fmt::format("it begins {}", firstLine(lead, size == leadBytes))};
    return {notStl(), binarySizeHint(lead, size)};
}

} // namespace

Explanation explainRefusal(const FileProbe& probe, int code, std::string_view lead) {
    using Kind = FileProbe::Kind;
    namespace stl = znTranslatorStl;
    // The look names the cause where the code is the one that cause gives; a file that changed
    // between the look and the import is explained by the code alone.
    switch (probe.kind) {
    case Kind::Missing:
        if (code == stl::STL_ERR_NO_FILE)
            return {"no such file", {}};
        break;
    case Kind::Directory:
        if (code == stl::STL_ERR_INIT)
            return {"is a directory, not a file", {}};
        break;
    case Kind::Special: // never handed to the importer: no code
        return {fmt::format("not a regular file ({})", probe.what), {}};
    case Kind::Unreadable:
        if (code == stl::STL_ERR_INIT)
            return {fmt::format("cannot be read ({})", probe.systemText), {}};
        break;
    case Kind::Unknown:
        return {fmt::format("cannot be examined ({})", probe.systemText), {}};
    case Kind::Regular:
        break;
    }
    if (code == stl::STL_ERR_NO_FILE)
        return {"no such file", {}};
    if (code == stl::STL_ERR_FORMAT) {
        // Fewer bytes now than the importer read: the file changed, and its bytes say nothing.
        if (lead.size() < static_cast<std::size_t>(leadBytes))
            return {notStl(), {}};
        // The importer read 84 bytes; a smaller size is the file system's, not the file's.
        if (probe.size < leadBytes)
            return {explainFormat(lead, leadBytes + 1).reason,
                    fmt::format("the file system gives its size as {}, though it holds more",
                                counted(probe.size, "byte", "bytes"))};
        return explainFormat(lead, probe.size);
    }
    if (code == stl::STL_ERR_INIT && lead.size() < static_cast<std::size_t>(leadBytes)) {
        // The bytes a read finds, not the size the file system gives, are what the importer
        // had: files under /sys give 4096 and hold a line.
        const std::string hint =
            startsAsSolid(lead)
                ? fmt::format("an empty solid is shorter than the {} bytes the importer needs",
                              leadBytes)
                : std::string();
        if (lead.empty())
            return {fmt::format("empty file, where STL needs at least {} bytes", leadBytes), hint};
        return {fmt::format("too short: {}, where STL needs at least {}",
                            counted(static_cast<long long>(lead.size()), "byte", "bytes"),
                            leadBytes),
                hint};
    }
    return {"could not be read", {}};
}

NoProductExplanation explainNoProduct(const FileReport& report, const BinaryRead& binary,
                                      std::string_view lead) {
    if (report.binary) {
        const long long opened = binary.openingFacets;
        // A count of 2^31 or more reads as a negative int and one above a third of INT_MAX
        // as too many vertices: the reader makes no mesh for either and writes no line.
        if (opened > mostBinaryFacets)
            return {Outcome::TooLarge,
                    fmt::format("too large: {} exceed what the importer can hold (at most {})",
                                counted(opened, "facet", "facets"), mostBinaryFacets)};
        // The count the reader read differs from the opening's: the file changed between them.
        if (binary.meshDropped)
            return {Outcome::TooLarge,
                    fmt::format("too large: the facet count, {} when the file was opened, had "
                                "grown beyond what the importer can hold (at most {}) when it "
                                "was read",
                                opened, mostBinaryFacets)};
        if (opened == 0)
            return {Outcome::Malformed, "malformed binary STL data (the file holds no facets)"};
        if (binary.meshFacets < 0)
            return {Outcome::Malformed,
                    fmt::format("malformed binary STL data (the facet count, {} when the file "
                                "was opened, was none the reader could take when it was read)",
                                opened)};
        if (report.trianglesRead < binary.meshFacets)
            return {Outcome::Malformed,
                    fmt::format("malformed binary STL data (the file ended after {} of the {} "
                                "its header counts)",
                                report.trianglesRead,
                                counted(binary.meshFacets, "facet", "facets"))};
        return {Outcome::Malformed, "malformed binary STL data"};
    }
    constexpr std::string_view prefix = "STL file error: ";
    for (const std::string& line : report.log)
        if (line.starts_with(prefix)) {
            std::string detail = line.substr(prefix.size());
            while (!detail.empty() && (detail.back() == '.' || detail.back() == ' '))
                detail.pop_back();
            // The reader wants the file to begin with its "solid" line: show the one it has.
            std::string hint;
            if (detail == "expected \"solid\"" && !lead.empty())
                hint =
                    fmt::format("its first line is {}",
                                firstLine(lead, lead.size() < static_cast<std::size_t>(leadBytes)));
            return {Outcome::Malformed, fmt::format("malformed ASCII STL data ({})", detail), hint};
        }
    // Every other failure of the ASCII reader writes an error line; only counts beyond what a
    // mesh holds end it without one.
    return {Outcome::TooLarge,
            fmt::format("too large: its facets or vertices exceed what the importer can hold (at "
                        "most {} of each)",
                        mostAsciiCount)};
}

} // namespace stlio
