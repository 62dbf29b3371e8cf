// stlio_page_cost: what a fresh page costs this machine, the figures behind the storage's choice
// of huge pages. Maps MIB MiB aligned to 2 MiB, advises it for huge or small pages, and faults it
// in 2 MiB at a time, by a write to every 4 KiB page (touch) or one MADV_POPULATE_WRITE call a
// piece (populate); prints the median and spread of a piece's time and the process's faults and
// system time.
//
//   stlio_page_cost huge|small touch|populate MIB
//
// Run it pinned to one core, once after the machine's memory sat idle for some seconds (a virtual
// machine may have handed it back to its host) and once right after another run (warm).

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/mman.h>
#include <sys/resource.h>

namespace {

constexpr std::size_t piece = std::size_t(2) << 20;

double microsecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
        .count();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4 || (std::strcmp(argv[1], "huge") && std::strcmp(argv[1], "small")) ||
        (std::strcmp(argv[2], "touch") && std::strcmp(argv[2], "populate")) ||
        std::atoi(argv[3]) < 2) {
        std::fprintf(stderr, "usage: %s huge|small touch|populate MIB (at least 2)\n", argv[0]);
        return 2;
    }
    const bool huge = std::strcmp(argv[1], "huge") == 0;
    const bool populate = std::strcmp(argv[2], "populate") == 0;
    const std::size_t bytes = std::size_t(std::atoi(argv[3])) << 20 & ~(piece - 1);

    void* mapped =
        mmap(nullptr, bytes + piece, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        std::perror("mmap");
        return 1;
    }
    const auto aligned = (reinterpret_cast<std::uintptr_t>(mapped) + piece - 1) & ~(piece - 1);
    char* block = reinterpret_cast<char*>(aligned);
    if (madvise(block, bytes, huge ? MADV_HUGEPAGE : MADV_NOHUGEPAGE) != 0) {
        std::perror("madvise");
        return 1;
    }

    std::vector<double> times;
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t at = 0; at < bytes; at += piece) {
        const auto before = std::chrono::steady_clock::now();
        if (populate) {
            if (madvise(block + at, piece, MADV_POPULATE_WRITE) != 0) {
                std::perror("madvise(MADV_POPULATE_WRITE)");
                return 1;
            }
        } else {
            for (std::size_t page = 0; page < piece; page += 4096)
                static_cast<volatile char*>(block)[at + page] = 0;
        }
        times.push_back(microsecondsSince(before));
    }
    const double total = microsecondsSince(start);

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    const auto at = [&](double share) { return sorted[std::size_t(share * (sorted.size() - 1))]; };
    std::printf("%s pages, %s, %zu MiB: %.1f ms; per 2 MiB median %.0f us (10%% %.0f, 90%% %.0f), "
                "first four %.0f %.0f %.0f %.0f; %ld minor faults, system %.0f ms\n",
                huge ? "huge" : "small", populate ? "populate" : "touch", bytes >> 20, total / 1e3,
                at(0.5), at(0.1), at(0.9), times[0], times[1 % times.size()],
                times[2 % times.size()], times[3 % times.size()], usage.ru_minflt,
                usage.ru_stime.tv_sec * 1e3 + usage.ru_stime.tv_usec / 1e3);
    return 0;
}
