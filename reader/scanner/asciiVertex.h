#pragma once

// The numbers of a "vertex" line, read fast.

#include <cstddef>

namespace znTranslatorStl {

// Converts the numbers of a line piece (`length` bytes, at most 79; as text it ends at its first
// zero byte) exactly as sscanf(line, " %*s %f %f %f", ...) does in the "C" locale: same result
// (-1 when the text ends before the first number, else the number of floats converted), same
// floats in `xyz[0]` to `xyz[result - 1]`, bit for bit. Plain decimal numbers are converted here
// with correct rounding; any other form (hexadecimal, inf, nan, a sign or exponent without
// digits, junk) goes to sscanf itself, so the caller must hold the "C" locale as the reference
// does. The 16 bytes after the piece must be readable (their content does not matter).
int parseVertexPiece(const char* piece, std::size_t length, float xyz[3]);

// The same, for a piece whose first word is known to end at `at` (at its first white space or
// zero byte after the word): for a caller that has found the word already.
int parseVertexNumbers(const char* piece, std::size_t length, const char* at, float xyz[3]);

// Readable bytes that parseVertexPiece needs after a piece.
constexpr std::size_t vertexPieceSlack = 16;

} // namespace znTranslatorStl
