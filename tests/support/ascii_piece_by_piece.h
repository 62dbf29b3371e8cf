#pragma once

// The fast scanner without its usual-facet call, so that the reader takes every piece through
// read(): the path that call must agree with, for the test and the benchmark that compare them.

#include <cstdio>

#include "asciiScanner.h"

namespace znTranslatorStl {

class PieceByPieceScanner {
public:
    PieceByPieceScanner(std::FILE* stream, std::size_t chunk = AsciiScanner::defaultChunk)
        : scanner(stream, chunk) {}
    void read() { scanner.read(); }
    KeywordReads countToTheEnd() { return scanner.countToTheEnd(); }
    bool wordIs(AsciiKeyword k) const noexcept { return scanner.wordIs(k); }
    int parseVertex(float xyz[3]) const { return scanner.parseVertex(xyz); }
    bool atEnd() const noexcept { return scanner.atEnd(); }
    bool failed() const noexcept { return scanner.failed(); }
    void rewind() { scanner.rewind(); }

private:
    AsciiScanner scanner;
};

} // namespace znTranslatorStl
