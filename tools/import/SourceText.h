#pragma once

// Bytes of an input the tool holds open, read again where the import's facts point, for the
// words of a report: the text outside a file's solids, the line a failure lies in, the first
// lines of a file the importer refused.

#include <cstdint>
#include <string>
#include <string_view>

namespace stlio {

// The bytes [offset, offset + length) of `descriptor` as positioned reads find them: fewer where
// the file ends before, none where a read fails.
std::string readBytes(int descriptor, std::uint64_t offset, std::uint64_t length);

// What the lines of a stretch of ASCII STL text hold beyond white space, under the reader's
// rules for a line's first word (C white space, any case, the text of a line ending at a zero
// byte).
struct TextLines {
    long long firstLine = 0; // the first and last line holding more than white space; 0: none
    long long lastLine = 0;
    long long facets = 0; // lines whose first word is "facet"
    // Lines whose first word is one of a facet's ("facet", "outer", "vertex", "endloop",
    // "endfacet").
    long long facetLines = 0;
    long long textLines = 0;      // lines holding more than white space
    std::string firstText;        // the first line holding more than white space, as written
    bool firstTextGoesOn = false; // that line goes on past what firstText holds
};

// Reads the bytes [begin, end) of `descriptor` (end: to the end of the file where it is
// UINT64_MAX), whose first byte lies in line `line`, and tells what their lines hold.
TextLines scanLines(int descriptor, std::uint64_t begin, std::uint64_t end, long long line);

// The same of bytes in memory.
TextLines scanLines(std::string_view bytes, long long line);

// Whether the bytes [begin, end) of `descriptor` are all white space; read only up to the first
// that is not.
bool onlyWhiteSpace(int descriptor, std::uint64_t begin, std::uint64_t end);

// The line of the source that the byte at `offset` lies in: its text (at most `most` bytes of
// it), whether the text goes on past that, how many bytes the line has before the byte, and the
// line's whole length (line feed excluded) where it is at most `most` bytes.
struct LineAround {
    std::string text;
    bool goesOn = false;
    std::uint64_t before = 0; // bytes of the line before `offset`
    std::uint64_t length = 0; // the whole line's, when known (!goesOn)
};
LineAround lineAround(int descriptor, std::uint64_t offset, std::size_t most = 256);

// The first facet of an STL source of `length` bytes at `offset` of `descriptor` with a corner
// that holds a NaN or an infinite coordinate, as its reader reads the corners: the facet's number
// from 1 and, in ASCII, the line of that corner. 0 and 0 where there is none.
struct FacetPlace {
    long long facet = 0;
    long long line = 0;
};
FacetPlace firstNonFiniteFacet(int descriptor, std::uint64_t offset, std::uint64_t length,
                               bool binary);

} // namespace stlio
