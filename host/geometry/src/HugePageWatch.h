#pragma once

#include <cstddef>
#include <cstdint>

namespace znGeom::detail {

// Where a fresh block's pages stop being huge: the block's huge pages are faulted in one at a
// time, in order, each timed, and the first of two slow ones in a row ends them; the rest of the
// block takes small pages.
//
// Why: in a virtual machine that hands freed memory back to its host, a huge page the host must
// bring back faults many times slower than a ready one, and slower than the same bytes in small
// pages, which the system takes from memory it still holds. A ready huge page is the cheapest
// of the three and spares the passes over the block their TLB misses, so huge pages are kept
// while they come quickly; one slow page alone may be the machine's hiccup, not memory handed
// back, so it takes two.
struct HugePageWatch {
    // Above the cost of the same bytes in small pages, far below a huge page brought back.
    static constexpr std::int64_t slowFaultNs = 600'000;
    static constexpr int slowInARow = 2;

    // What the watch found over a block of `hugePages` huge pages.
    struct Outcome {
        std::size_t smallFrom; // the first page left to small pages; hugePages when none is
        bool watched;          // false: a fault could not be made or timed; the pages not yet
                               // faulted are left as they were, to fault when first touched
    };

    // faultIn(i) faults huge page i in and gives the time it took in nanoseconds, or a negative
    // value when it could not fault or time it.
    template <class FaultIn>
    static Outcome watch(std::size_t hugePages, FaultIn faultIn) {
        int slow = 0;
        for (std::size_t i = 0; i < hugePages; ++i) {
            const std::int64_t ns = faultIn(i);
            if (ns < 0)
                return {hugePages, false};
            slow = ns >= slowFaultNs ? slow + 1 : 0;
            if (slow == slowInARow)
                return {i + 1, true};
        }
        return {hugePages, true};
    }
};

} // namespace znGeom::detail
