#pragma once

// What an import learnt about its file, for the host to show: read-only, complete after every
// import whether it gave a model or not, and learnt under the readers' own rules (keywords in any
// case, ASCII lines read in pieces of at most 79 bytes, a zero byte ending the text of a line).

#include <cstdint>
#include <string>
#include <vector>

namespace znTranslatorStl {

// The form the opening step decided on.
enum class stlForm : unsigned char {
    undecided, // the import ended before the form was decided, or neither fitted
    ascii,
    binary,
};

// What the opening found at the name.
enum class stlFileKind : unsigned char {
    unknown,   // not looked at (an empty name), or the file system did not say
    missing,   // no entry of that name, or a link that leads nowhere
    regular,   // a regular file, or a source handed over open
    directory, // never read
    pipe,      // a named pipe or a socket: never read, since a read could block
    device,    // a character or block device: never read
};

// Why an import gave no complete model: one reason for the first problem met, beside the
// error code, which groups several of them.
enum class stlFailure : unsigned char {
    none, // a complete model
    // The opening (no model: getError() is STL_ERR_NO_FILE, STL_ERR_INIT or STL_ERR_FORMAT).
    noName,      // the file name is empty
    noFile,      // no such file
    notRegular,  // a directory, pipe or device (see `kind`)
    cannotOpen,  // opening failed (see `systemError`)
    tooShort,    // fewer bytes than the 84 of a binary header (see `lead`)
    unknownForm, // the size does not fit binary and the first bytes hold no "solid"
    // The readers (a model without product).
    readError,          // the stream reported an error
    tooLarge,           // more facets or corners than a mesh can count
    noFacets,           // a binary count of 0
    countChanged,       // the binary count read again was not the one the opening read
    truncated,          // the binary file ended before its facets did
    countMismatch,      // ASCII: the "vertex" and "facet" lines do not make whole triangles
    expectedSolid,      // ASCII: the first line is not a "solid" line
    expectedFacet,      // ASCII: the second line is not a "facet" line
    expectedOuter,      // ASCII: a "facet" line is not followed by "outer"
    expectedVertex,     // ASCII: a corner line is not a "vertex" line
    notEnoughVertices,  // ASCII: a "vertex" line without three numbers
    expectedEndloop,    // ASCII
    expectedEndfacet,   // ASCII
    expectedFacetOrEnd, // ASCII: after "endfacet" neither "facet" nor "endsolid"
    verticesDiffer,     // ASCII: the corners read are not those counted
    trianglesDiffer,    // ASCII: the facets read are not those counted
};

// One solid of an ASCII file: from a line piece whose first word is "solid" to the next whose
// first word is "endsolid", or else to the piece before the next "solid", or the end.
struct stlSolid {
    std::string name;            // the rest of the "solid" piece, up to a zero byte, trimmed
    std::int64_t firstLine = 0;  // lines counted from 1
    std::int64_t lastLine = 0;   //
    std::uint64_t firstByte = 0; // the bytes [firstByte, endByte) of the source
    std::uint64_t endByte = 0;   //
    bool closed = false;         // it has its "endsolid" piece
};

struct stlFacts {
    stlForm form = stlForm::undecided;
    stlFileKind kind = stlFileKind::unknown;
    int systemError = 0; // errno of a failed look at or opening of the file; 0 otherwise
    // The size the file system gives (or the length of the source handed over), and the first
    // bytes the opening read: the 84 of a binary header, fewer when the file has fewer.
    std::uint64_t size = 0;
    std::string lead;
    // The title the file gives itself, as bytes: a binary file's 80 title bytes with trailing
    // zero bytes and spaces trimmed; an ASCII file's first piece's name when that piece is a
    // "solid" piece, empty otherwise.
    std::string title;
    // A binary file's facet count as the opening read it, and as the binary reader read it
    // again (they differ only when the file changed in between; 0 where it was not read).
    std::uint32_t binaryCount = 0;
    std::uint32_t binaryCountRead = 0;
    // The facets the reader sized its mesh for (0: it made none), and the facets whose three
    // corners it stored, and those corners.
    std::int64_t facetsExpected = 0;
    std::int64_t facetsStored = 0;
    std::int64_t cornersStored = 0;
    // Binary facets stored whose normal in the file is (0, 0, 0), as floats: their corners are
    // kept as read, not turned to run clockwise about it.
    std::int64_t zeroNormalFacets = 0;

    stlFailure failure = stlFailure::none;
    // For a failure the log reports: the text of its line, without the "STL file error: "
    // prefix and the line feed. Empty for the others.
    std::string message;
    // Where the reader was when it failed: the line (from 1) and the first byte of the line
    // piece it had just read, in the source; 0 and -1 where no one place is to blame.
    std::int64_t failureLine = 0;
    std::int64_t failureByte = -1;

    // ASCII: the solids the counting pass met, in file order.
    std::vector<stlSolid> solids;
};

// An open file, or a byte range of one, to import in place of a named file. The importer leaves
// the descriptor open and its offset as it found it: a range it reads with positioned reads, a
// whole regular file (offset 0, the file's length) as it reads a file it opens itself, through
// a duplicate of the descriptor whose shared offset it puts back when done.
struct stlSource {
    int descriptor = -1;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
};

} // namespace znTranslatorStl
