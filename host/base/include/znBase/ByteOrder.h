#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace znOS {

// Threads: pure functions of their arguments, safe from any thread.

// Converts a 32-bit value as read from a little-endian file to host order.
inline int swapLittle(int value) noexcept {
    if constexpr (std::endian::native == std::endian::little) {
        return value;
    } else {
        auto bits = static_cast<std::uint32_t>(value);
        return static_cast<int>(__builtin_bswap32(bits));
    }
}

// Converts n floats in place from little-endian to host order.
inline void swapLittle(float* values, unsigned n) noexcept {
    if constexpr (std::endian::native != std::endian::little) {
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
