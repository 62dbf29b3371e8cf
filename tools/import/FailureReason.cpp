#include "FailureReason.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <fmt/format.h>

#include <stlErrors.h>

#include "BinaryLayout.h"
#include "ReportWords.h"
#include "TitleText.h"

namespace stlio {

namespace {

using binaryLayout::headerBytes;
using binaryLayout::recordBytes;
using binaryLayout::titleBytes;
using znTranslatorStl::stlFacts;
using znTranslatorStl::stlFailure;

// The importer's mesh counts its vertices in an int: a binary file may announce at most a
// third of that, an ASCII file that many facets and vertices.
constexpr long long mostBinaryFacets = INT_MAX / 3;
constexpr long long mostAsciiCount = INT_MAX;

bool startsAsSolid(std::string_view lead) {
    return skipWhiteSpace(lead).starts_with("solid");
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

// The first line of `text` that holds more than white space, as a report quotes it. `whole`
// tells whether `text` holds the whole file: otherwise a line that reaches its end goes on
// beyond it.
std::string firstLine(std::string_view text, bool whole) {
    text = skipWhiteSpace(text);
    if (text.empty())
        return "\"\"";
    return shownLine(text, !whole);
}

// For a file whose 84 lead bytes were read: the size its facet count `facets` needs as binary
// STL. Empty where the size would fit, which is not what the importer found.
std::string binarySizeHint(long long facets, long long size) {
    const long long wanted = headerBytes + recordBytes * facets;
    if (wanted == size)
        return {};
    std::string hint = fmt::format("as binary STL its facet count {} needs {} bytes, and it has {}",
                                   facets, wanted, size);
    if (wanted > size)
        hint += fmt::format(" (room for {})", counted((size - headerBytes) / recordBytes,
                                                      "whole facet", "whole facets"));
    return hint;
}

std::string notStl() {
    return "not an STL file: its size does not fit binary STL and its first 84 bytes hold no "
           "\"solid\"";
}

// Code 4 on a file whose first 84 bytes `lead` were read, of `size` bytes, `facets` by its count.
// Text gets no binary hint: it names the word the importer missed, or the line it found.
Explanation explainFormat(std::string_view lead, long long facets, long long size) {
    // The importer looks for the word in the bytes before the first zero byte.
    const std::string_view text = lead.substr(0, lead.find('\0'));
    if (const std::string_view other = solidInOtherCase(text); !other.empty())
        return {fmt::format("not an STL file: the importer needs \"solid\" in lower case in the "
                            "first 84 bytes, and found \"{}\"",
                            other),
                {}};
    if (isText(lead))
        return {"not an STL file: text without a \"solid\" line",
                fmt::format("it begins {}", firstLine(lead, size == headerBytes))};
    return {notStl(), binarySizeHint(facets, size)};
}

// Fewer bytes than a binary header: all a read found, whatever size the file system gives (files
// under /sys give 4096 and hold a line).
Explanation explainTooShort(std::string_view lead) {
    const std::string hint =
        startsAsSolid(lead)
            ? fmt::format("an empty solid is shorter than the {} bytes the importer needs",
                          headerBytes)
            : std::string();
    if (lead.empty())
        return {fmt::format("empty file, where STL needs at least {} bytes", headerBytes), hint};
    return {fmt::format("too short: {}, where STL needs at least {}",
                        counted(static_cast<long long>(lead.size()), "byte", "bytes"), headerBytes),
            hint};
}

NoProductExplanation explainBinary(const stlFacts& facts) {
    const long long opened = facts.binaryCount;
    // A count of 2^31 or more reads as a negative int and one above a third of INT_MAX
    // as too many vertices: the reader makes no mesh for either and writes no line.
    if (opened > mostBinaryFacets)
        return {Outcome::TooLarge,
                fmt::format("too large: {} exceed what the importer can hold (at most {})",
                            counted(opened, "facet", "facets"), mostBinaryFacets)};
    if (opened == 0)
        return {Outcome::Malformed, "malformed binary STL data (the file holds no facets)"};
    // The count the reader read again differs from the opening's: the file changed between them.
    const long long read = facts.binaryCountRead;
    if (facts.failure == znTranslatorStl::stlFailure::countChanged && read > mostBinaryFacets &&
        read <= INT_MAX)
        return {Outcome::TooLarge,
                fmt::format("too large: the facet count, {} when the file was opened, had "
                            "grown beyond what the importer can hold (at most {}) when it "
                            "was read",
                            opened, mostBinaryFacets)};
    if (facts.facetsExpected == 0)
        return {Outcome::Malformed,
                fmt::format("malformed binary STL data (the facet count, {} when the file "
                            "was opened, was none the reader could take when it was read)",
                            opened)};
    if (facts.facetsStored < facts.facetsExpected)
        return {Outcome::Malformed,
                fmt::format("malformed binary STL data (the file ended after {} of the {} "
                            "its header counts)",
                            facts.facetsStored, counted(facts.facetsExpected, "facet", "facets"))};
    return {Outcome::Malformed, "malformed binary STL data"};
}

} // namespace

Explanation explainRefusal(const stlFacts& facts, int code) {
    namespace stl = znTranslatorStl;
    switch (facts.failure) {
    case stlFailure::noFile:
        // The look at the name failed for another reason than its absence.
        if (facts.systemError != 0 && facts.systemError != ENOENT && facts.systemError != ENOTDIR)
            return {fmt::format("cannot be examined ({})", std::strerror(facts.systemError)), {}};
        return {"no such file", {}};
    case stlFailure::notRegular:
        if (facts.kind == stl::stlFileKind::directory)
            return {"is a directory, not a file", {}};
        return explainNotRegular(
            facts.kind == stl::stlFileKind::device ? "a device" : "a named pipe or a socket");
    case stlFailure::cannotOpen:
        if (facts.systemError != 0)
            return {fmt::format("cannot be read ({})", std::strerror(facts.systemError)), {}};
        break;
    case stlFailure::tooShort:
        return explainTooShort(facts.lead);
    case stlFailure::unknownForm:
        // The importer read 84 bytes; a smaller size is the file system's, not the file's.
        if (facts.size < static_cast<std::uint64_t>(headerBytes))
            return {explainFormat(facts.lead, facts.binaryCount, headerBytes + 1).reason,
                    fmt::format("the file system gives its size as {}, though it holds more",
                                counted(static_cast<long long>(facts.size), "byte", "bytes"))};
        return explainFormat(facts.lead, facts.binaryCount, static_cast<long long>(facts.size));
    default:
        break;
    }
    if (code == stl::STL_ERR_NO_FILE)
        return {"no such file", {}};
    return {"could not be read", {}};
}

Explanation explainNotRegular(const char* what) {
    return {fmt::format("not a regular file ({})", what), {}};
}

NoProductExplanation explainNoProduct(const stlFacts& facts) {
    if (facts.form == znTranslatorStl::stlForm::binary)
        return explainBinary(facts);
    // Every failure of the ASCII reader writes an error line but for counts beyond what a mesh
    // holds, which end it without one.
    if (facts.message.empty())
        return {Outcome::TooLarge,
                fmt::format("too large: its facets or vertices exceed what the importer can hold "
                            "(at most {} of each)",
                            mostAsciiCount)};
    std::string detail = facts.message;
    while (!detail.empty() && (detail.back() == '.' || detail.back() == ' '))
        detail.pop_back();
    // The reader wants the file to begin with its "solid" line: show the one it has.
    std::string hint;
    const auto size = static_cast<long long>(facts.size);
    if (facts.failure == stlFailure::expectedSolid && !facts.lead.empty())
        hint = fmt::format(
            "its first line is {}",
            firstLine(facts.lead, facts.lead.size() < static_cast<std::size_t>(headerBytes)));
    // Bytes that are not text, whose count misses the size by less than a record: a binary file
    // whose title begins with "solid", one record cut or a few bytes too many. Say what it
    // would need as binary STL, as a refusal of its size does.
    else if (!isText(facts.lead) &&
             std::llabs(size - (headerBytes + recordBytes * facts.binaryCount)) < recordBytes)
        hint = binarySizeHint(facts.binaryCount, size);
    return {Outcome::Malformed, fmt::format("malformed ASCII STL data ({})", detail), hint};
}

} // namespace stlio
