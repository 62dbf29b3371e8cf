#include "RetainedBlocks.h"

#include <cstring>
#include <mutex>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace znGeom::detail {

namespace {

struct Block {
    char* start;
    std::size_t length;
};

// Plain data only, so that no destructor runs at exit while static arrays elsewhere may still
// give blocks back.
struct Kept {
    static constexpr int capacity = 64;
    std::mutex lock;
    Block blocks[capacity]{}; // the oldest first
    int count = 0;
    std::size_t keptBytes = 0;
    std::size_t inUse = 0;     // mapped bytes held by arrays
    std::size_t mostInUse = 0; // the most ever held at once: the ceiling of the bytes kept
};

constinit Kept kept; // ready before any static initialiser can allocate

void unmap(const Block& b) noexcept {
#if defined(__linux__)
    munmap(b.start, b.length);
#endif
}

// Counts `length` more bytes as held by arrays.
void countInUse(std::size_t length) noexcept {
    kept.inUse += length;
    if (kept.inUse > kept.mostInUse)
        kept.mostInUse = kept.inUse;
}

void removeAt(int k) noexcept {
    kept.keptBytes -= kept.blocks[k].length;
    for (int j = k + 1; j < kept.count; ++j)
        kept.blocks[j - 1] = kept.blocks[j];
    --kept.count;
}

// Adds b as the newest block, unless too small to serve; gives the oldest back while the room
// or the ceiling is exceeded.
void keep(const Block& b) noexcept {
    if (b.length < largeBlock) { // no smaller block is ever asked for
        unmap(b);
        return;
    }
    while (kept.count > 0 &&
           (kept.count == Kept::capacity || kept.keptBytes + b.length > kept.mostInUse)) {
        unmap(kept.blocks[0]);
        removeAt(0);
    }
    if (kept.keptBytes + b.length > kept.mostInUse) {
        unmap(b);
        return;
    }
    kept.blocks[kept.count++] = b;
    kept.keptBytes += b.length;
}

} // namespace

void* takeRetained(std::size_t length) noexcept {
    Block b{};
    {
        std::lock_guard<std::mutex> hold(kept.lock);
        int best = -1;
        for (int k = 0; k < kept.count; ++k)
            if (kept.blocks[k].length >= length &&
                (best < 0 || kept.blocks[k].length < kept.blocks[best].length))
                best = k;
        if (best < 0)
            return nullptr;
        b = kept.blocks[best];
        removeAt(best);
        if (b.length > length)
            keep({b.start + length, b.length - length});
        countInUse(length);
    }
    // Kept pages hold what their last array left, or zeros where the system took them. Cleared
    // outside the lock: the block is this caller's now.
    std::memset(b.start, 0, length);
    return b.start;
}

void retainBlock(void* block, std::size_t length) noexcept {
    std::lock_guard<std::mutex> hold(kept.lock);
    kept.inUse -= length;
    Block b{static_cast<char*>(block), length};
#if defined(__linux__) && defined(MADV_FREE)
    madvise(b.start, b.length, MADV_FREE);
#endif
    // Joined with kept neighbours, so that a trimmed array's head and tail serve a whole
    // array of the next import again.
    for (bool joined = true; joined;) {
        joined = false;
        for (int k = 0; k < kept.count && !joined; ++k) {
            const Block& n = kept.blocks[k];
            if (n.start + n.length == b.start)
                b = {n.start, n.length + b.length};
            else if (b.start + b.length == n.start)
                b.length += n.length;
            else
                continue;
            removeAt(k);
            joined = true;
        }
    }
    keep(b);
}

void noteMapped(std::size_t length) noexcept {
    std::lock_guard<std::mutex> hold(kept.lock);
    countInUse(length);
}

void releaseRetained() noexcept {
    std::lock_guard<std::mutex> hold(kept.lock);
    for (int k = 0; k < kept.count; ++k)
        unmap(kept.blocks[k]);
    kept.count = 0;
    kept.keptBytes = 0;
}

} // namespace znGeom::detail
