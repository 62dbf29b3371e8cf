#pragma once

// What the importer steps use of the fast reading layer, and all they may include of it:
//
// - AsciiScanner (asciiScanner.h) delivers an ASCII stream's line pieces, first words and
//   vertex numbers from large buffered reads, exactly as fgets with a limit of 80 and sscanf
//   would, with the stream's end-of-file and error indicators to match.
// - readAsciiSolid (asciiSolidReader.h) runs the two passes of the ASCII reader (count, then
//   fill the mesh) over such a source, logging the messages and returning the STL_ERR_ code.
// - CLocaleScope (cLocaleScope.h) holds the calling thread in the "C" locale, so numbers read
//   the same under every host locale.
// - stlBinaryHeader and stlBinaryFacet (stlBinaryRecords.h) read the binary lead block and
//   decode the 50-byte facet records, corners ordered clockwise about the stored normal.
// - equalsIgnoringCase (asciiCase.h) compares a word with a keyword in ASCII, whatever the
//   locale.
//
// The other headers of this folder are the pieces these are built from.

#include "asciiCase.h"
#include "asciiScanner.h"
#include "asciiSolidReader.h"
#include "cLocaleScope.h"
#include "stlBinaryRecords.h"
