#pragma once

// The reference source of line pieces for readAsciiSolid: the plain steps of asciiLine.h on the
// stream itself (fgets with a limit of 80, sscanf), against which the fast scanner is proven.

#include <cstdio>

#include "asciiScanner.h"
#include "ascii_line.h"

namespace znTranslatorStl {

class AsciiReferenceLines {
public:
    explicit AsciiReferenceLines(std::FILE* stream) : lines(stream) {}

    void read() { lines.read(); }
    bool wordIs(AsciiKeyword keyword) const { return lines.wordIs(keywordText(keyword)); }
    int parseVertex(float xyz[3]) const { return znTranslatorStl::parseVertex(lines.line, xyz); }
    bool atEnd() const { return std::feof(lines.file) != 0; }
    bool failed() const { return std::ferror(lines.file) != 0; }
    void rewind() { std::rewind(lines.file); }

    // The spelling of a keyword; "" (which no word equals) for `other`.
    static const char* keywordText(AsciiKeyword keyword) {
        static const char* const texts[] = {"",       "solid",   "facet",    "outer",
                                            "vertex", "endloop", "endfacet", "endsolid"};
        return texts[static_cast<int>(keyword)];
    }

private:
    AsciiLines lines;
};

} // namespace znTranslatorStl
