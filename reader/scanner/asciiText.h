#pragma once

// Character classes of the "C" locale, as the stdio scanning functions see them there, for the
// scanners that must agree with them byte for byte whatever locale the host runs in.

namespace znTranslatorStl {

// isspace in the "C" locale: space, \t, \n, \v, \f, \r. Both tests are made, without a branch
// between them: which one holds changes from byte to byte.
constexpr bool isCSpace(char c) noexcept {
    return (unsigned{c == ' '} | unsigned{static_cast<unsigned char>(c - '\t') < 5}) != 0;
}

constexpr bool isCDigit(char c) noexcept {
    return static_cast<unsigned char>(c - '0') < 10;
}

} // namespace znTranslatorStl
