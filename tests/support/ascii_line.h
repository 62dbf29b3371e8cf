#pragma once

// The reference line reading of the ASCII STL reader, one small step per function, against
// which the importer's fast scanner is checked line by line. The numbers follow the calling
// thread's locale; the reader runs them under the "C" locale.

#include <cstdio>
#include <cstring>

#include "asciiCase.h"

namespace znTranslatorStl {

// Room for a line piece of at most 79 characters and its terminating zero.
constexpr int asciiLineSize = 80;

// Reads the next line piece (up to and including a line feed, at most 79 characters) into
// `line` and returns true. When nothing is delivered (end of file or a read error) `line`
// keeps its previous content and the result is false. fgets leaves its buffer indeterminate
// after a read error, hence the scratch buffer.
inline bool readPiece(std::FILE* file, char line[asciiLineSize]) {
    char piece[asciiLineSize];
    if (!std::fgets(piece, asciiLineSize, file))
        return false;
    std::memcpy(line, piece, std::strlen(piece) + 1);
    return true;
}

// Takes the first white-space delimited word of `line` into `word`; a line without a word
// leaves `word` unchanged.
inline void firstWord(const char* line, char word[asciiLineSize]) {
    std::sscanf(line, " %79s", word);
}

// Converts the three numbers after the first word of a "vertex" line into `xyz` and returns the
// number of conversions made (3 on success; the values are valid only then).
inline int parseVertex(const char* line, float xyz[3]) {
    return std::sscanf(line, " %*s %f %f %f", &xyz[0], &xyz[1], &xyz[2]);
}

// The reader's view of the stream: the last line piece and the current word. Both start empty
// and carry over from one pass to the next, as a read at end of file repeats the last line.
struct AsciiLines {
    explicit AsciiLines(std::FILE* stream) : file(stream) {}

    void read() {
        readPiece(file, line);
        firstWord(line, word);
    }
    bool wordIs(const char* keyword) const { return equalsIgnoringCase(word, keyword); }

    std::FILE* file;
    char line[asciiLineSize] = {};
    char word[asciiLineSize] = {};
};

} // namespace znTranslatorStl
