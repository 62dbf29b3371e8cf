#pragma once

// What the importer steps use of the fast byte layer of the ASCII reader, and all they may
// include of it:
//
// - AsciiScanner (asciiScanner.h) delivers an ASCII stream's line pieces, first words and
//   vertex numbers from large buffered reads, exactly as fgets with a limit of 80 and sscanf
//   would, with the stream's end-of-file and error indicators to match. The grammar of a solid
//   (reader/asciiSolidReader.h) reads through it.
// - CLocaleScope (cLocaleScope.h) holds the calling thread in the "C" locale, so numbers read
//   the same under every host locale.
// - equalsIgnoringCase (asciiCase.h) compares a word with a keyword in ASCII, whatever the
//   locale.
//
// The other headers of this folder are the pieces these are built from. None of them knows the
// host's types or the importer's error codes.

#include "asciiCase.h"
#include "asciiScanner.h"
#include "cLocaleScope.h"
