// The large blocks mesh arrays give back are kept for the next arrays: a kept block must come
// back cleared, a trimmed array's head and tail must serve a whole array again, the room for
// kept blocks must give the oldest back, and releasing them must return their pages.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <random>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include <znGeom/ZeroFilledArray.h>

namespace {

using Ints = znGeom::ZeroFilledArray<int>;

constexpr std::size_t kMiB = std::size_t(1) << 20;

std::size_t nonZero(const Ints& a) {
    return static_cast<std::size_t>(
        std::count_if(a.data(), a.data() + a.size(), [](int v) { return v != 0; }));
}

// True when no page of [p, p + bytes) is mapped.
bool unmapped(const void* p, std::size_t bytes) {
    const long page = ::sysconf(_SC_PAGESIZE);
    std::vector<unsigned char> residency(bytes / static_cast<std::size_t>(page) + 1);
    for (std::size_t at = 0; at < bytes; at += static_cast<std::size_t>(page)) {
        auto* address = const_cast<char*>(static_cast<const char*>(p) + at);
        if (::mincore(address, 1, residency.data()) == 0 || errno != ENOMEM)
            return false;
    }
    return true;
}

class KeptBlocks : public ::testing::Test {
protected:
    void SetUp() override { znGeom::releaseKeptStorage(); }
    void TearDown() override { znGeom::releaseKeptStorage(); }
};

TEST_F(KeptBlocks, AFreedArrayIsReusedClearedAndReleasedOnRequest) {
    constexpr std::size_t n = 4 * kMiB; // 16 MiB of ints
    const int* first = nullptr;
    {
        Ints a;
        a.resize(n);
        std::fill_n(a.data(), n, 0x55);
        first = a.data();
    }
    {
        Ints b;
        b.resize(n);
        EXPECT_EQ(b.data(), first);
        EXPECT_EQ(nonZero(b), 0u);
    }
    znGeom::releaseKeptStorage();
    EXPECT_TRUE(unmapped(first, n * sizeof(int)));
}

TEST_F(KeptBlocks, ATrimmedArraysHeadAndTailServeAWholeArrayAgain) {
    constexpr std::size_t n = 4 * kMiB, kept = n / 6;
    const int* first = nullptr;
    {
        Ints a;
        a.resize(n);
        std::fill_n(a.data(), n, -1);
        a.resize(kept); // the tail goes to the kept blocks now, the head when `a` goes
        first = a.data();
    }
    Ints b;
    b.resize(n);
    EXPECT_EQ(b.data(), first);
    EXPECT_EQ(nonZero(b), 0u);
}

TEST_F(KeptBlocks, ASmallerArrayTakesPartOfAKeptBlockAndLeavesTheRest) {
    constexpr std::size_t n = 4 * kMiB;
    const int* first = nullptr;
    {
        Ints a;
        a.resize(n);
        std::fill_n(a.data(), n, 9);
        first = a.data();
    }
    Ints head, rest;
    head.resize(n / 4);
    rest.resize(n / 2);
    EXPECT_EQ(head.data(), first);
    EXPECT_EQ(rest.data(), first + n / 4);
    EXPECT_EQ(nonZero(head) + nonZero(rest), 0u);
}

// More blocks than there is room for: the oldest are given back, every array still reads zero,
// and after the release none of them is mapped.
TEST_F(KeptBlocks, BlocksBeyondTheRoomAreGivenBack) {
    std::vector<Ints> arrays(150);
    for (Ints& a : arrays) {
        a.resize(kMiB / 4 + 1024); // 1 MiB and a page
        std::fill_n(a.data(), a.size(), 3);
    }
    std::vector<std::pair<const int*, std::size_t>> places;
    // Every other one, so that no two given back are neighbours that join.
    for (std::size_t k = 0; k < arrays.size(); k += 2) {
        places.emplace_back(arrays[k].data(), arrays[k].size() * sizeof(int));
        arrays[k] = Ints();
    }
    for (std::size_t k = 0; k < arrays.size(); k += 2) {
        arrays[k].resize(kMiB / 4 + 1024);
        ASSERT_EQ(nonZero(arrays[k]), 0u) << k;
    }
    arrays.clear();
    znGeom::releaseKeptStorage();
    for (const auto& [p, bytes] : places)
        EXPECT_TRUE(unmapped(p, bytes));
}

// Threads that take and give back blocks at once each see only cleared arrays of their own.
TEST_F(KeptBlocks, ThreadsGetClearedArraysOfTheirOwn) {
    std::vector<std::thread> threads;
    std::vector<std::size_t> wrong(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &wrong] {
            std::mt19937 random(static_cast<unsigned>(t));
            for (int i = 0; i < 40; ++i) {
                Ints a;
                a.resize(kMiB / 4 + random() % kMiB);
                wrong[t] += nonZero(a);
                std::fill_n(a.data(), a.size(), t + 1);
                if (i % 3 == 0)
                    a.resize(a.size() / 3);
                wrong[t] += static_cast<std::size_t>(std::count_if(
                    a.data(), a.data() + a.size(), [t](int v) { return v != t + 1; }));
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(wrong[t], 0u) << "thread " << t;
}

} // namespace
