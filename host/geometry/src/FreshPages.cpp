#include "FreshPages.h"

#include <cstdint>

#include "HugePageWatch.h"

#if defined(__linux__)
#include <sys/mman.h>
#include <time.h>
#endif

namespace znGeom::detail {

namespace {

#if defined(__linux__)
// The time that passed, not the thread's processor time: a huge page that the host brings back
// may keep the thread waiting without counting as its time.
std::int64_t nanosecondsNow() noexcept {
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        return -1;
    return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}
#endif

} // namespace

// A block of 4 MiB or more is advised for huge pages where the system offers them: a page fault
// per 4 KiB page and the TLB misses of small pages cost more than the import's passes over the
// arrays. Its whole huge pages are then faulted in at once, one at a time and timed, while
// they come quickly (HugePageWatch); once they come slowly, as in a virtual machine whose host
// must bring freed memory back, the rest of the block is advised against huge pages and faulted
// in as small pages in one call, cheaper than a fault per page in the passes. Without the call
// (a system older than Linux 5.14), or without a clock, the pages fault when first
// touched, as advised. Every step only advises or faults in zeros within the block.
void prepareFreshPages([[maybe_unused]] void* block, [[maybe_unused]] std::size_t bytes) noexcept {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t huge = std::uintptr_t(1) << 21;
    if (bytes < 2 * huge)
        return;
    const auto start = (reinterpret_cast<std::uintptr_t>(block) + huge - 1) & ~(huge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(block) + bytes) & ~(huge - 1);
    if (end <= start)
        return;
    char* const first = reinterpret_cast<char*>(start);
    if (madvise(first, end - start, MADV_HUGEPAGE) != 0)
        return;
#if defined(MADV_POPULATE_WRITE) && defined(MADV_NOHUGEPAGE)
    const std::size_t pages = (end - start) / huge;
    const HugePageWatch::Outcome outcome = HugePageWatch::watch(pages, [first](std::size_t i) {
        const std::int64_t before = nanosecondsNow();
        if (before < 0 || madvise(first + i * huge, huge, MADV_POPULATE_WRITE) != 0)
            return std::int64_t(-1);
        const std::int64_t after = nanosecondsNow();
        return after < 0 ? std::int64_t(-1) : after - before;
    });
    if (!outcome.watched || outcome.smallFrom == pages)
        return;
    char* const rest = first + outcome.smallFrom * huge;
    if (madvise(rest, end - reinterpret_cast<std::uintptr_t>(rest), MADV_NOHUGEPAGE) == 0)
        madvise(rest, end - reinterpret_cast<std::uintptr_t>(rest), MADV_POPULATE_WRITE);
#endif
#endif
}

} // namespace znGeom::detail
