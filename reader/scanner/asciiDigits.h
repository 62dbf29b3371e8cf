#pragma once

// Runs of decimal digits, eight bytes at a time (the bytes must be readable).

#include <bit>
#include <cstdint>
#include <cstring>

namespace znTranslatorStl {

// The eight bytes at p with the first of them lowest, whatever the host's byte order.
inline std::uint64_t loadEight(const char* p) noexcept {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap64(v);
    return v;
}

// The value of eight bytes 0 to 9 in v, first byte most significant: pairs, fours and the
// eight are combined by multiplication.
inline std::uint32_t eightDigitsValue(std::uint64_t t) noexcept {
    t = t * 10 + (t >> 8);
    t = (((t & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
         (((t >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
        32;
    return static_cast<std::uint32_t>(t);
}

// The value of the first n (1 to 8) bytes of v, all digits, first byte most significant.
// Shifting the digits to the top fills the low bytes with leading zeros.
inline std::uint32_t digitsValue(std::uint64_t v, unsigned n) noexcept {
    return eightDigitsValue((v - 0x3030303030303030ull) << (8 * (8 - n)));
}

} // namespace znTranslatorStl
