#pragma once

// What the exhaustive number tests share: strtof in the "C" locale as the reference, a parallel
// loop over a range of cases, and a record of the mismatches found.

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <locale.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace numberCheck {

// strtof as the reference reads numbers: in the "C" locale, whatever the process's.
inline float cStrtof(const char* text) {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{});
    return strtof_l(text, nullptr, c);
}

inline bool sameBits(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// The mismatches the workers found: how many, and the text of the first.
struct Mismatches {
    std::atomic<std::uint64_t> count{0};
    std::mutex firstLock;
    std::string first;

    void add(const std::string& what) {
        if (count.fetch_add(1) == 0) {
            const std::lock_guard lock(firstLock);
            first = what;
        }
    }
};

// Calls check(i) for every i in [begin, end), split over the machine's threads.
inline void forEachInParallel(std::uint64_t begin, std::uint64_t end,
                              const std::function<void(std::uint64_t)>& check) {
    const unsigned workers = std::max(1u, std::thread::hardware_concurrency());
    std::atomic<std::uint64_t> next{begin};
    constexpr std::uint64_t block = 1 << 16;
    std::vector<std::thread> threads;
    for (unsigned w = 0; w < workers; ++w)
        threads.emplace_back([&] {
            for (std::uint64_t from; (from = next.fetch_add(block)) < end;)
                for (std::uint64_t i = from; i < std::min(end, from + block); ++i)
                    check(i);
        });
    for (std::thread& thread : threads)
        thread.join();
}

inline std::string bitsText(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%a (0x%08x)", double(value),
                  std::bit_cast<std::uint32_t>(value));
    return text;
}

} // namespace numberCheck
