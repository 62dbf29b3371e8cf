#pragma once

#include <cstdint>
#include <cstring>

namespace znOS {

// Hosts include this header as C++17 too, where std::endian does not exist: the byte order
// comes from the macros that GCC and clang predefine in every language mode.
//
// Threads: pure functions of their arguments, safe from any thread.

// Converts a 32-bit value as read from a little-endian file to host order.
inline int swapLittle(int value) noexcept {
    if constexpr (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) {
        return value;
    } else {
        auto bits = static_cast<std::uint32_t>(value);
        return static_cast<int>(__builtin_bswap32(bits));
    }
}

// Converts n floats in place from little-endian to host order.
inline void swapLittle(float* values, unsigned n) noexcept {
    if constexpr (__BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__) {
        for (unsigned i = 0; i < n; ++i) {
            std::uint32_t bits;
            std::memcpy(&bits, &values[i], sizeof bits);
            bits = __builtin_bswap32(bits);
            std::memcpy(&values[i], &bits, sizeof bits);
        }
    } else {
        (void)values;
        (void)n;
    }
}

} // namespace znOS
