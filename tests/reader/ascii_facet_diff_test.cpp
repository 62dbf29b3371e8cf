// The reader's usual-facet call (AsciiScanner::readUsualFacet) against the same reader taking
// every piece through read() and against the reference steps (fgets, sscanf): the same result,
// log lines, counters and mesh, bit for bit, where the call meets its edges: the buffer's end
// at every line of a facet, an unusual line at each of a facet's seven, truncated files, and a
// file that changes between the passes.

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "asciiScanner.h"
#include "ascii_piece_by_piece.h"
#include "ascii_reader_run.h"
#include "ascii_reference_lines.h"
#include "line_corpus.h"
#include "scripted_stream.h"

namespace {

using stltest::ReaderRun;
using stltest::StreamVersion;
using znTranslatorStl::AsciiScanner;
using znTranslatorStl::PieceByPieceScanner;

template <class Lines, class... Chunk>
ReaderRun runOn(const std::vector<StreamVersion>& versions, Chunk... chunk) {
    std::FILE* file = stltest::scriptedStream(versions);
    if (!file)
        std::abort();
    ReaderRun run;
    {
        Lines lines(file, chunk...);
        run = stltest::runReader(lines);
    }
    std::fclose(file);
    return run;
}

// The reference, the piece-by-piece path and the fast path read `versions` (the first for the
// count, the second after the rewind) alike.
::testing::AssertionResult readAlike(const std::vector<StreamVersion>& versions,
                                     std::size_t chunk) {
    const ReaderRun reference = runOn<znTranslatorStl::AsciiReferenceLines>(versions);
    ::testing::AssertionResult same =
        stltest::sameRun(reference, runOn<PieceByPieceScanner>(versions, chunk));
    if (!same)
        return same << " (piece by piece, chunk " << chunk << ")";
    same = stltest::sameRun(reference, runOn<AsciiScanner>(versions, chunk));
    if (!same)
        return same << " (usual facets, chunk " << chunk << ")";
    return same;
}

::testing::AssertionResult readAlike(const std::string& bytes, std::size_t chunk) {
    return readAlike({{bytes}, {bytes}}, chunk);
}

// A facet as exporters write it: its seven lines, "facet normal" first, line feeds included.
std::vector<std::string> facetLines(int seed) {
    const auto number = [&](int k) {
        char text[32];
        std::snprintf(text, sizeof text, "%.9g", (seed * 7 + k) * 0.3183098861 - 11.5);
        return std::string(text);
    };
    const auto vertex = [&](int k) {
        return "      vertex " + number(k) + " " + number(k + 1) + " " + number(k + 2) + "\n";
    };
    return {"  facet normal " + number(0) + " " + number(1) + " " + number(2) + "\n",
            "    outer loop\n",
            vertex(3),
            vertex(6),
            vertex(9),
            "    endloop\n",
            "  endfacet\n"};
}

using LineChange = std::function<std::string(const std::string&)>;

// A solid of `facets` facets, facet `changed` (if any) with its line `line` (0 to 6, "facet
// normal" first) replaced by `replace(line text)`; `shift` spaces at the end of each "outer
// loop" move the lines after it against the 64-byte blocks the scanner looks at.
std::string solidWith(int facets, int changed = -1, int line = 0, const LineChange& replace = {},
                      std::size_t shift = 0) {
    std::string out = "solid part\n";
    for (int f = 0; f < facets; ++f) {
        std::vector<std::string> lines = facetLines(f);
        lines[1].insert(lines[1].size() - 1, shift, ' ');
        if (f == changed)
            lines[static_cast<std::size_t>(line)] = replace(lines[static_cast<std::size_t>(line)]);
        for (const std::string& text : lines)
            out += text;
    }
    return out + "endsolid part\n";
}

// The same solid with every line padded to 79 bytes: seven pieces fill the room the
// usual-facet call asks for.
std::string paddedSolid(int facets) {
    std::string out = "solid part\n";
    for (int f = 0; f < facets; ++f)
        for (const std::string& text : facetLines(f))
            out += text.substr(0, text.size() - 1) + std::string(79 - text.size(), ' ') + "\n";
    return out + "endsolid part\n";
}

// Chunks from where the usual-facet call first has room (seven pieces of 79 bytes after the
// one in hand) to past two facets more, one byte apart: the buffer's end falls at every byte
// of a facet, so that each of its seven lines is the one that meets it.
std::vector<std::size_t> chunksAcrossTwoFacets(std::size_t facetBytes) {
    std::vector<std::size_t> chunks;
    for (std::size_t chunk = 7 * 79 + 80; chunk < 7 * 79 + 80 + 2 * facetBytes; ++chunk)
        chunks.push_back(chunk);
    return chunks;
}

TEST(AsciiFacetDiff, BufferEndAtEveryLineOfAFacet) {
    const std::string solid = solidWith(30);
    for (const std::size_t chunk : chunksAcrossTwoFacets(solid.size() / 30))
        ASSERT_TRUE(readAlike(solid, chunk));
    const std::string padded = paddedSolid(12);
    for (const std::size_t chunk : chunksAcrossTwoFacets(7 * 79))
        ASSERT_TRUE(readAlike(padded, chunk)) << "lines of 79 bytes";
}

// What may stand in a facet's line instead of the usual one, each tried at all seven lines.
struct NamedChange {
    const char* name;
    LineChange replace;
};

// The line's first word and the rest, its line feed left out.
std::string wordOf(const std::string& line) {
    const std::size_t start = line.find_first_not_of(' ');
    return line.substr(start, line.find(' ', start) - start);
}

std::string restOf(const std::string& line) {
    const std::size_t start = line.find_first_not_of(' ');
    const std::size_t end = line.find(' ', start);
    return end == std::string::npos ? "" : line.substr(end, line.size() - 1 - end);
}

// The line without its line feed, filled up to `size` bytes with `fill` if it is shorter.
std::string paddedTo(const std::string& line, std::size_t size, char fill) {
    std::string body = line.substr(0, line.size() - 1);
    if (body.size() < size)
        body.resize(size, fill);
    return body;
}

std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

const std::vector<NamedChange>& lineChanges() {
    using S = const std::string&;
    static const std::vector<NamedChange> changes{
        // still the usual facet
        {"capitals", [](S l) { return "  " + upper(wordOf(l)) + restOf(l) + "\n"; }},
        {"other white space", [](S l) { return "\t\v\f\r" + wordOf(l) + "\t" + restOf(l) + "\n"; }},
        {"15 spaces first",
         [](S l) { return std::string(15, ' ') + wordOf(l) + restOf(l) + "\n"; }},
        {"CR LF", [](S l) { return l.substr(0, l.size() - 1) + "\r\n"; }},
        {"word alone", [](S l) { return wordOf(l) + "\n"; }},
        {"zero byte after the word",
         [](S l) { return wordOf(l) + std::string(1, '\0') + restOf(l) + "\n"; }},
        {"64 bytes", [](S l) { return paddedTo(l, 64 - 1, ' ') + "\n"; }},
        {"65 bytes", [](S l) { return paddedTo(l, 65 - 1, ' ') + "\n"; }},
        {"79 bytes", [](S l) { return paddedTo(l, 79 - 1, ' ') + "\n"; }},
        // unusual
        {"16 spaces first",
         [](S l) { return std::string(16, ' ') + wordOf(l) + restOf(l) + "\n"; }},
        {"70 spaces first",
         [](S l) { return std::string(70, ' ') + wordOf(l) + restOf(l) + "\n"; }},
        {"80 bytes", [](S l) { return paddedTo(l, 80 - 1, ' ') + "\n"; }},
        {"200 bytes", [](S l) { return paddedTo(l, 200 - 1, ' ') + "\n"; }},
        // the next piece reads "outer" only where the first one ends at 79 bytes
        {"79 bytes without a line feed",
         [](S l) { return paddedTo(l, 79, 'x') + "    outer loop\n"; }},
        {"blank line before", [](S l) { return "\n" + l; }},
        {"white-space line before", [](S l) { return " \t \r\n" + l; }},
        {"blank line after", [](S l) { return l + "\n"; }},
        {"zero byte first", [](S l) { return std::string(1, '\0') + l; }},
        {"zero byte in the word",
         [](S l) { return wordOf(l).insert(2, 1, '\0') + restOf(l) + "\n"; }},
        {"letter added", [](S l) { return wordOf(l) + "s" + restOf(l) + "\n"; }},
        {"letter dropped", [](S l) { return wordOf(l).substr(1) + restOf(l) + "\n"; }},
        {"line dropped", [](S) { return std::string(); }},
        {"line doubled", [](S l) { return l + l; }},
        {"two numbers", [](S l) { return wordOf(l) + " 1 2\n"; }},
        {"a word for a number", [](S l) { return wordOf(l) + " 1 x 3\n"; }},
        {"odd numbers", [](S l) { return wordOf(l) + " inf -nan 0x1p3\n"; }},
        {"four numbers", [](S l) { return wordOf(l) + " 1 2 3 4\n"; }},
        {"file ends without its line feed", [](S l) { return l.substr(0, l.size() - 1); }},
    };
    return changes;
}

const char* const keywords[] = {"solid",   "facet",    "outer",    "vertex",
                                "endloop", "endfacet", "endsolid", "loop"};

TEST(AsciiFacetDiff, UnusualLineAtEachOfTheSeven) {
    for (int line = 0; line < 7; ++line) {
        for (const NamedChange& change : lineChanges()) {
            for (std::size_t shift = 0; shift < 64; ++shift)
                EXPECT_TRUE(readAlike(solidWith(12, 6, line, change.replace, shift), 4096))
                    << change.name << " at line " << line << ", shifted by " << shift;
            EXPECT_TRUE(readAlike(solidWith(12, 6, line, change.replace), 7 * 79 + 160))
                << change.name << " at line " << line;
        }
        // every other keyword in its place, with the line's numbers
        for (const char* keyword : keywords) {
            const auto swapped = [&](const std::string& l) {
                return "    " + std::string(keyword) + restOf(l) + "\n";
            };
            EXPECT_TRUE(readAlike(solidWith(12, 6, line, swapped), 4096))
                << keyword << " at line " << line;
        }
    }
}

// The end of the file, with or without a final line feed, at every byte of its second half; in
// one read, and after refills that leave earlier bytes behind the data's end.
TEST(AsciiFacetDiff, TruncatedAtEveryByteOfTheLastFacets) {
    for (const std::string& solid : {solidWith(8), paddedSolid(5)})
        for (std::size_t size = solid.size() / 2; size <= solid.size(); ++size)
            for (const std::size_t chunk : {std::size_t{4096}, std::size_t{7 * 79 + 80 + 77}})
                ASSERT_TRUE(readAlike(solid.substr(0, size), chunk))
                    << "at " << size << " bytes, chunk " << chunk;
}

TEST(AsciiFacetDiff, MutatedSolids) {
    stltest::LineCorpus corpus(77);
    for (int i = 0; i < 400; ++i) {
        std::string text = stltest::solidText(corpus, 6 + corpus.pick(20));
        for (int m = 1 + corpus.pick(3); m > 0; --m)
            text = stltest::mutated(corpus, text);
        ASSERT_TRUE(readAlike(text, i % 2 ? 4096 : 7 * 79 + 80 + corpus.pick(400)))
            << "case " << i << ":\n"
            << text;
    }
}

// The count sizes the mesh for the first version; the second pass reads another.
TEST(AsciiFacetDiff, FileChangedBetweenThePasses) {
    const std::string twelve = solidWith(12);
    // a fourth corner, in the last facet the count sized the mesh for, with facets after it
    const LineChange doubled = [](const std::string& l) { return l + l; };
    struct Case {
        const char* name;
        std::vector<StreamVersion> versions;
    };
    const Case cases[] = {
        {"a facet more", {{twelve}, {solidWith(13)}}},
        {"eight facets more", {{twelve}, {solidWith(20)}}},
        {"a facet fewer", {{twelve}, {solidWith(11)}}},
        {"a corner more in the last facet", {{twelve}, {solidWith(20, 11, 4, doubled)}}},
        {"a corner more before it", {{twelve}, {solidWith(20, 10, 4, doubled)}}},
        {"a read error in the second pass", {{twelve}, {twelve.substr(0, 900), EIO}}},
        {"EAGAIN in the second pass", {{twelve}, {twelve.substr(0, 900), EAGAIN}}},
    };
    for (const Case& c : cases)
        for (const std::size_t chunk : {std::size_t{4096}, std::size_t{7 * 79 + 200}})
            EXPECT_TRUE(readAlike(c.versions, chunk)) << c.name;
}

} // namespace
