// runInOrder, which -j runs the imports with: every result handed on once, in input order,
// straight on when its turn has come as it is made, held otherwise, with no more results made
// or held at once than the window allows.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "OrderedJobs.h"

namespace {

struct JobsRun {
    std::vector<std::size_t> order;     // the items handed on, as they were
    std::vector<bool> straight;         // item i went to emit, not to emitHeld
    std::vector<std::size_t> heldItems; // the items hold() was called for
    std::size_t mostAtOnce = 0;         // items made or held, not yet handed on
    bool overlapped = false;            // two threads handed results on at once
};

// Items of uneven cost (a fixed pattern of short sleeps), so that they finish out of order.
JobsRun runItems(std::size_t count, std::size_t jobs, std::size_t window) {
    JobsRun run;
    run.straight.assign(count, false);
    std::mutex guard;
    std::atomic<std::size_t> outstanding{0};
    std::atomic<bool> handing{false};
    const auto note = [&] {
        const std::size_t now = ++outstanding;
        std::lock_guard<std::mutex> held(guard);
        run.mostAtOnce = std::max(run.mostAtOnce, now);
    };
    const auto handOn = [&](std::size_t i, bool straight) {
        if (handing.exchange(true))
            run.overlapped = true;
        run.order.push_back(i);
        run.straight[i] = straight;
        --outstanding;
        handing = false;
    };
    stlio::runInOrder(
        count, jobs, window,
        [&](std::size_t i) {
            note();
            std::this_thread::sleep_for(std::chrono::microseconds((i * 7919) % 5 * 300));
            return std::to_string(i);
        },
        [&](std::size_t i, std::string&& made) {
            std::lock_guard<std::mutex> held(guard);
            run.heldItems.push_back(i);
            return made + " held";
        },
        [&](std::size_t i, std::string&& made) {
            EXPECT_EQ(made, std::to_string(i));
            handOn(i, true);
        },
        [&](std::size_t i, std::string&& held) {
            EXPECT_EQ(held, std::to_string(i) + " held");
            handOn(i, false);
        });
    return run;
}

TEST(OrderedJobs, EveryResultOnceInOrder) {
    struct Case {
        std::size_t count, jobs, window;
    };
    for (const Case c : {Case{0, 4, 16}, Case{1, 8, 32}, Case{7, 1, 4}, Case{50, 2, 8},
                         Case{120, 8, 32}, Case{120, 8, 1}, Case{64, 3, 5}}) {
        SCOPED_TRACE(testing::Message()
                     << c.count << " items, " << c.jobs << " jobs, window " << c.window);
        const JobsRun run = runItems(c.count, c.jobs, c.window);
        std::vector<std::size_t> expected(c.count);
        for (std::size_t i = 0; i < c.count; ++i)
            expected[i] = i;
        EXPECT_EQ(run.order, expected);
        EXPECT_FALSE(run.overlapped);
        // Held are exactly the items that went to emitHeld.
        std::vector<std::size_t> held = run.heldItems, notStraight;
        std::sort(held.begin(), held.end());
        for (std::size_t i = 0; i < c.count; ++i)
            if (!run.straight[i])
                notStraight.push_back(i);
        EXPECT_EQ(held, notStraight);
        // One job, or one item: all on the calling thread, each straight on, none held.
        if (c.jobs <= 1 || c.count <= 1) {
            EXPECT_TRUE(held.empty());
        }
        EXPECT_LE(run.mostAtOnce, std::max(c.window, c.jobs) + 1);
    }
}

// The first item is the slowest: the others are held while it is made, and it goes straight
// on when done, with the held ones after it.
TEST(OrderedJobs, ResultWhoseTurnHasComeIsNotHeld) {
    constexpr std::size_t count = 6;
    std::mutex guard;
    std::condition_variable heldMore;
    std::size_t heldCount = 0;
    std::vector<std::size_t> straight, fromHold;
    stlio::runInOrder(
        count, 4, 16,
        [&](std::size_t i) {
            if (i == 0) {
                std::unique_lock<std::mutex> held(guard);
                heldMore.wait_for(held, std::chrono::seconds(10),
                                  [&] { return heldCount == count - 1; });
            }
            return i;
        },
        [&](std::size_t, std::size_t&& made) {
            std::lock_guard<std::mutex> held(guard);
            ++heldCount;
            heldMore.notify_all();
            return made;
        },
        [&](std::size_t i, std::size_t&&) { straight.push_back(i); },
        [&](std::size_t i, std::size_t&&) { fromHold.push_back(i); });
    EXPECT_EQ(straight, std::vector<std::size_t>{0});
    EXPECT_EQ(fromHold, (std::vector<std::size_t>{1, 2, 3, 4, 5}));
}

} // namespace
