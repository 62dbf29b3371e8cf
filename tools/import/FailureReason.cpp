#include "FailureReason.h"

#include <climits>
#include <cstdint>

#include <fmt/format.h>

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
        hint += fmt::format(" (room for {} whole facets)", (size - leadBytes) / recordBytes);
    return hint;
}

std::string notStl() {
    return "not an STL file: its size does not fit binary STL and its first 84 bytes hold no "
           "\"solid\"";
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
        // The importer read 84 bytes; a smaller size is the file system's, not the file's.
        if (probe.size < leadBytes)
            return {notStl(), fmt::format("the file system gives its size as {} bytes, though it "
                                          "holds more",
                                          probe.size)};
        // Fewer bytes now than the importer read: the file changed, and its count says nothing.
        if (lead.size() < static_cast<std::size_t>(leadBytes))
            return {notStl(), {}};
        return {notStl(), binarySizeHint(lead, probe.size)};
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
        return {
            fmt::format("too short: {} bytes, where STL needs at least {}", lead.size(), leadBytes),
            hint};
    }
    return {"could not be read", {}};
}

NoProductExplanation explainNoProduct(const FileReport& report, long long headerFacets) {
    if (report.binary) {
        // A count of 2^31 or more reads as a negative int and one above a third of INT_MAX
        // as too many vertices: the reader makes no mesh for either and writes no line.
        if (headerFacets > mostBinaryFacets)
            return {Outcome::TooLarge,
                    fmt::format("too large: {} facets exceed what the importer can hold (at most "
                                "{})",
                                headerFacets, mostBinaryFacets)};
        if (headerFacets == 0)
            return {Outcome::Malformed, "malformed binary STL data (the file holds no facets)"};
        if (report.trianglesRead < headerFacets)
            return {Outcome::Malformed,
                    fmt::format("malformed binary STL data (the file ended after {} of the {} "
                                "facets its header counts)",
                                report.trianglesRead, headerFacets)};
        return {Outcome::Malformed, "malformed binary STL data"};
    }
    constexpr std::string_view prefix = "STL file error: ";
    for (const std::string& line : report.log)
        if (line.starts_with(prefix)) {
            std::string detail = line.substr(prefix.size());
            while (!detail.empty() && (detail.back() == '.' || detail.back() == ' '))
                detail.pop_back();
            return {Outcome::Malformed, fmt::format("malformed ASCII STL data ({})", detail)};
        }
    // Every other failure of the ASCII reader writes an error line; only counts beyond what a
    // mesh holds end it without one.
    return {Outcome::TooLarge,
            fmt::format("too large: its facets or vertices exceed what the importer can hold (at "
                        "most {} of each)",
                        mostAsciiCount)};
}

} // namespace stlio
