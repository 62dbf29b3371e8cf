#include "FailureReason.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include <fmt/format.h>

#include <stlErrors.h>

#include "BinaryLayout.h"
#include "PartsReport.h"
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

// A kind of file its first bytes name, where that is cheap to tell: what it is, and what would
// make STL of it where something could.
struct Signature {
    std::string_view magic;
    const char* what;
    const char* hint;
};

using namespace std::string_view_literals;

constexpr Signature signatures[] = {
    {"\x1f\x8b"sv, "gzip-compressed data", "decompressed (gunzip), it may be STL"},
    {"\xfd"
     "7zXZ\0"sv,
     "xz-compressed data", "decompressed (unxz), it may be STL"},
    {"\x28\xb5\x2f\xfd"sv, "zstd-compressed data", "decompressed (unzstd), it may be STL"},
    {"BZh"sv, "bzip2-compressed data", "decompressed (bunzip2), it may be STL"},
    {"PK\x03\x04"sv, "a zip archive (as a 3MF file is)", ""},
    {"7z\xbc\xaf\x27\x1c"sv, "a 7z archive", ""},
    {"\x89PNG\r\n\x1a\n"sv, "a PNG image", ""},
    {"\xff\xd8\xff"sv, "a JPEG image", ""},
    {"%PDF-"sv, "a PDF document", ""},
    {"\x7f"
     "ELF"sv,
     "an ELF program or library", ""},
};

const Signature* signatureOf(std::string_view lead) {
    for (const Signature& signature : signatures) {
        if (!lead.starts_with(signature.magic))
            continue;
        // "BZh" is text too: a block size digit follows it, then bytes that are not text.
        if (signature.magic == "BZh" &&
            (lead.size() < 4 || lead[3] < '1' || lead[3] > '9' || isText(lead)))
            continue;
        return &signature;
    }
    return nullptr;
}

// UTF-16 text: its byte order and its characters as far as they are ASCII (others as '?').
struct Utf16Text {
    bool littleEndian = true;
    std::string ascii;
};

// A byte-order mark, or ASCII characters each with a zero byte beside it, in the first bytes.
std::optional<Utf16Text> utf16Of(std::string_view lead) {
    Utf16Text text;
    std::size_t start = 0;
    if (lead.starts_with("\xff\xfe"sv) && !lead.starts_with("\xff\xfe\0\0"sv)) {
        start = 2;
    } else if (lead.starts_with("\xfe\xff"sv)) {
        text.littleEndian = false;
        start = 2;
    } else {
        constexpr std::size_t pairs = 8;
        if (lead.size() < 2 * pairs)
            return std::nullopt;
        text.littleEndian = lead[1] == '\0';
        for (std::size_t i = 0; i < 2 * pairs; i += 2) {
            const char zero = text.littleEndian ? lead[i + 1] : lead[i];
            const char ascii = text.littleEndian ? lead[i] : lead[i + 1];
            if (zero != '\0' || !isText({&ascii, 1}) || ascii == '\0')
                return std::nullopt;
        }
    }
    for (std::size_t i = start; i + 1 < lead.size(); i += 2) {
        const auto low = static_cast<unsigned char>(text.littleEndian ? lead[i] : lead[i + 1]);
        const auto high = static_cast<unsigned char>(text.littleEndian ? lead[i + 1] : lead[i]);
        text.ascii.push_back(high == 0 && low < 0x80 ? static_cast<char>(low) : '?');
    }
    return text;
}

constexpr std::string_view byteOrderMark = "\xef\xbb\xbf";

// What the first lines of a text hold, as far as `text` goes (`whole`: it is the whole text).
struct FirstLines {
    long long blankLines = 0;   // lines of white space before the first that holds more
    bool byteOrderMark = false; // the text begins with UTF-8's byte-order mark
    long long firstLength = -1; // the first line's bytes, line feed excluded; -1: past the text
    long long solidLine = 0;    // the first line whose first word is "solid", in any case; 0: none
};

FirstLines firstLinesOf(std::string_view text, bool whole) {
    FirstLines lines;
    lines.byteOrderMark = text.starts_with(byteOrderMark);
    bool onlyBlank = true;
    long long number = 1;
    for (std::size_t at = 0; at < text.size(); ++number) {
        const std::size_t feed = text.find('\n', at);
        if (feed == std::string_view::npos && !whole)
            break; // a line that goes on past the text
        std::string_view line =
            text.substr(at, feed == std::string_view::npos ? text.npos : feed - at);
        if (number == 1)
            lines.firstLength = static_cast<long long>(line.size());
        if (number == 1 && lines.byteOrderMark)
            line.remove_prefix(byteOrderMark.size());
        const std::string_view rest = skipWhiteSpace(line.substr(0, line.find('\0')));
        std::size_t end = 0;
        while (end < rest.size() && !isWhiteSpace(rest[end]))
            ++end;
        if (sameWordIgnoringCase(rest.substr(0, end), "solid")) {
            lines.solidLine = number;
            break;
        }
        if (onlyBlank && rest.empty())
            ++lines.blankLines;
        else
            onlyBlank = false;
        if (feed == std::string_view::npos)
            break;
        at = feed + 1;
    }
    return lines;
}

// Code 4 on a file whose first 84 bytes `lead` were read, of `size` bytes, `facets` by its count,
// and whose first bytes `look` holds where the tool read them. Text gets no binary hint: it names
// the word the importer missed, or the lines it has; kinds of file that are cheap to tell are
// named; other bytes get what they would need as binary STL, as a cut binary file would.
Explanation explainFormat(std::string_view lead, long long facets, long long size,
                          const SourceLook& look) {
    if (const Signature* signature = signatureOf(lead))
        return {fmt::format("not an STL file: {}", signature->what), signature->hint};
    if (const std::optional<Utf16Text> utf16 = utf16Of(lead))
        return {fmt::format("not an STL file: UTF-16 text ({}), where ASCII STL is 8-bit text",
                            utf16->littleEndian ? "little-endian" : "big-endian"),
                fmt::format("it begins {}", firstLine(utf16->ascii, false))};
    // The importer looks for the word in the bytes before the first zero byte.
    const std::string_view text = lead.substr(0, lead.find('\0'));
    if (const std::string_view other = solidInOtherCase(text); !other.empty())
        return {fmt::format("not an STL file: the importer needs \"solid\" in lower case in the "
                            "first 84 bytes, and found \"{}\"",
                            other),
                {}};
    if (!isText(lead))
        return {notStl(), binarySizeHint(facets, size)};
    const bool whole = look.beginning.empty() ? size == headerBytes : look.beginningWhole;
    const std::string_view beginning = look.beginning.empty() ? lead : look.beginning;
    const FirstLines lines = firstLinesOf(beginning, whole);
    if (lines.solidLine == 0)
        return {"not an STL file: text without a \"solid\" line",
                fmt::format("it begins {}", firstLine(beginning, whole))};
    // A "solid" line past the 84 bytes the importer looks in.
    const std::string later = fmt::format("a \"solid\" line follows at line {}, and the importer "
                                          "wants the \"solid\" line first",
                                          lines.solidLine);
    if (lines.blankLines + 1 == lines.solidLine)
        return {fmt::format("not an STL file: it begins with {}, and the importer looks for "
                            "\"solid\" in the first 84 bytes only",
                            counted(lines.blankLines, "blank line", "blank lines")),
                later};
    if (lines.firstLength < 0 || lines.firstLength > headerBytes)
        return {lines.firstLength < 0
                    ? fmt::format("not an STL file: its first line is longer than {} bytes, and "
                                  "the importer looks for \"solid\" in the first 84 only",
                                  beginning.size())
                    : fmt::format("not an STL file: its first line is {} bytes long, and the "
                                  "importer looks for \"solid\" in the first 84 only",
                                  lines.firstLength),
                later};
    return {"not an STL file: text whose first 84 bytes hold no \"solid\"",
            fmt::format("it begins {}; {}", firstLine(beginning, whole), later)};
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

// The counts of the counting pass, as its message gives them ("Found 5 vertices and 2
// triangles."); false where it gives none.
bool countsOf(const std::string& message, long long& vertices, long long& facets) {
    return std::sscanf(message.c_str(), "Found %lld vertices and %lld triangles", &vertices,
                       &facets) == 2;
}

// What a failure of the ASCII reader at `line` of the file (0: no one place) comes to, from the
// facts and what the tool read again of the source.
std::string asciiHint(const stlFacts& facts, const SourceLook& look, long long line) {
    const char* source = look.solidOfFile ? "solid" : "file";
    switch (facts.failure) {
    case stlFailure::expectedSolid: {
        if (facts.lead.empty())
            return {};
        const std::string_view beginning = look.beginning.empty() ? facts.lead : look.beginning;
        const bool whole = look.beginning.empty()
                               ? facts.lead.size() < static_cast<std::size_t>(headerBytes)
                               : look.beginningWhole;
        const FirstLines lines = firstLinesOf(beginning, whole);
        if (lines.byteOrderMark)
            return "line 1 begins with a UTF-8 byte-order mark (EF BB BF) before its first word, "
                   "which the importer does not skip";
        if (lines.blankLines > 0 && lines.solidLine == lines.blankLines + 1)
            return fmt::format("the file begins with {} before its \"solid\" line, and the "
                               "importer wants the \"solid\" line first",
                               counted(lines.blankLines, "blank line", "blank lines"));
        return fmt::format("its first line is {}", firstLine(beginning, whole));
    }
    case stlFailure::countMismatch: {
        long long vertices = 0, facets = 0;
        if (!countsOf(facts.message, vertices, facets))
            return {};
        if (vertices == 0 && facets == 0)
            return fmt::format("no line of the {} begins with \"facet\" or \"vertex\"", source);
        if (vertices < 3 * facets && !facts.solids.empty() && !facts.solids.back().closed)
            return fmt::format("the {} ends at line {} inside its last facet, without an "
                               "\"endsolid\" line: it looks cut short",
                               source, look.firstLine - 1 + facts.solids.back().lastLine);
        return fmt::format(
            "{} {} {}, and the {} has {}: a facet somewhere has too few or too "
            "many",
            counted(facets, "\"facet\" line", "\"facet\" lines"), facets == 1 ? "needs" : "need",
            counted(3 * facets, "\"vertex\" line", "\"vertex\" lines"), source, vertices);
    }
    case stlFailure::verticesDiffer:
    case stlFailure::trianglesDiffer:
        // The reader stops at the end of its solid; facets after it are outside any solid.
        for (const OutsideText& text : look.outside)
            if (text.facetLines > 0)
                return fmt::format("the reader stopped at the end of the solid, and {}",
                                   outsideInWords(text));
        if (look.failed && line > 0)
            return fmt::format("the reader stopped at line {}, {}", line,
                               shownLine(look.failed->text, look.failed->goesOn));
        return {};
    case stlFailure::readError:
    case stlFailure::tooLarge:
        return {};
    default:
        break;
    }
    if (!look.failed || line == 0)
        return {};
    const LineAround& failed = *look.failed;
    // A line longer than a piece is read as several lines: the first 79 bytes, then the rest.
    constexpr std::size_t pieceBytes = 79;
    if (failed.before > 0 || failed.goesOn || failed.length >= pieceBytes) {
        const std::string length =
            failed.goesOn
                ? std::string("more than 256 bytes long")
                : counted(static_cast<long long>(failed.length), "byte", "bytes") + " long";
        return fmt::format(
            "line {} is {}, and the importer reads lines in pieces of 79 bytes: {}", line, length,
            failed.before > 0 ? "the rest of the line stands where it wants the next one"
                              : "it takes the line's first 79 bytes for the whole line");
    }
    if (look.failedIsLast && facts.failure != stlFailure::expectedFacet)
        return fmt::format("the {} ends at line {}, {}", source, line,
                           facts.failure == stlFailure::expectedFacetOrEnd
                               ? "without an \"endsolid\" line"
                               : "inside a facet: it looks cut short");
    const std::string shown = shownLine(failed.text, failed.goesOn);
    if (facts.failure == stlFailure::notEnoughVertices)
        return fmt::format("line {} is {}, and a \"vertex\" line needs three numbers{}", line,
                           shown,
                           failed.text.find(',') != std::string::npos
                               ? ", written with a decimal point, not a comma"
                               : "");
    return fmt::format("line {} is {}", line, shown);
}

} // namespace

Explanation explainRefusal(const stlFacts& facts, int code, const SourceLook& look) {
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
            return {explainFormat(facts.lead, facts.binaryCount, headerBytes + 1, {}).reason,
                    fmt::format("the file system gives its size as {}, though it holds more",
                                counted(static_cast<long long>(facts.size), "byte", "bytes"))};
        return explainFormat(facts.lead, facts.binaryCount, static_cast<long long>(facts.size),
                             look);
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

NoProductExplanation explainNoProduct(const stlFacts& facts, const SourceLook& look) {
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
    long long line = facts.failureLine > 0 ? look.firstLine - 1 + facts.failureLine : 0;
    // A solid imported from a copy ends in line feeds it does not have.
    if (look.lastLine > 0 && line > look.lastLine)
        line = look.lastLine;
    const std::string reason =
        line > 0 ? fmt::format("malformed ASCII STL data at line {} ({})", line, detail)
                 : fmt::format("malformed ASCII STL data ({})", detail);
    const std::string hint = asciiHint(facts, look, line);
    // Bytes that are not text read as ASCII for the "solid" in their first 84: a binary file
    // whose title holds the word, and whose size does not fit its count.
    if (facts.failure == stlFailure::countMismatch && !isText(facts.lead) &&
        facts.lead.size() == static_cast<std::size_t>(headerBytes))
        return {Outcome::Malformed,
                reason + ": binary bytes, read as ASCII for the \"solid\" in their first 84 bytes",
                binarySizeHint(facts.binaryCount, static_cast<long long>(facts.size))};
    return {Outcome::Malformed, reason, hint};
}

} // namespace stlio
