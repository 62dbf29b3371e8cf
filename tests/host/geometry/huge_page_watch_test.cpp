#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "HugePageWatch.h"

using znGeom::detail::HugePageWatch;

namespace {

constexpr std::int64_t ready = 80'000;      // a huge page the system had ready
constexpr std::int64_t brought = 1'900'000; // one the host had to bring back
constexpr std::int64_t edge = HugePageWatch::slowFaultNs;
constexpr std::int64_t failed = -1; // no fault or no clock

struct Case {
    const char* name;
    std::vector<std::int64_t> faults; // the time each page's fault is said to take
    std::size_t pages;
    std::size_t smallFrom;
    bool watched;
    std::size_t faulted; // pages the watch asked to fault in
};

// The observations are given, not timed: each case is a block of `pages` huge pages whose
// faults take the listed times, and the watch must stop at the right page, having faulted in
// exactly the pages before the ones it leaves.
TEST(HugePageWatch, KeepsHugePagesWhileTheyComeQuicklyAndStopsAtTwoSlowOnesInARow) {
    const Case cases[] = {
        {"every page ready", {ready, ready, ready, ready}, 4, 4, true, 4},
        {"brought back from the start", {brought, brought, ready, ready}, 4, 2, true, 2},
        {"ready at first, then brought back",
         {ready, ready, brought, brought, ready},
         5,
         4,
         true,
         4},
        {"one slow page is a hiccup", {ready, brought, ready, brought, ready}, 5, 5, true, 5},
        {"the threshold counts as slow", {edge, edge, ready}, 3, 2, true, 2},
        {"just under it does not", {edge - 1, edge - 1, edge - 1}, 3, 3, true, 3},
        {"slow only at the very end", {ready, brought, brought}, 3, 3, true, 3},
        {"a block of one page", {brought}, 1, 1, true, 1},
        {"no pages", {}, 0, 0, true, 0},
        {"the first fault fails", {failed, ready}, 2, 2, false, 1},
        {"a fault fails after a slow one", {brought, failed, brought}, 3, 3, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::size_t> asked;
        const HugePageWatch::Outcome outcome = HugePageWatch::watch(c.pages, [&](std::size_t i) {
            asked.push_back(i);
            return i < c.faults.size() ? c.faults[i] : ready;
        });
        EXPECT_EQ(outcome.smallFrom, c.smallFrom);
        EXPECT_EQ(outcome.watched, c.watched);
        ASSERT_EQ(asked.size(), c.faulted);
        for (std::size_t i = 0; i < asked.size(); ++i)
            EXPECT_EQ(asked[i], i) << "pages are faulted in once each, in order";
    }
}

} // namespace
