#include <znGeom/ZeroFilledArray.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "RetainedBlocks.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace znGeom::detail {

namespace {

#if defined(__linux__)
// Blocks from this size on are kept blocks or mapped fresh: the allocator would clear recycled
// memory itself. stlio_bench, 1M facets: binary import 70 -> 36 ms unmerged, 118 -> 84 ms
// merged; faults /18.
constexpr std::size_t mappedFrom = largeBlock;
constexpr std::size_t hugePage = std::size_t(1) << 21;
constexpr std::size_t page = std::size_t(1) << 12;

std::size_t mappedLength(std::size_t bytes) {
    return (bytes + page - 1) & ~(page - 1);
}
#endif

} // namespace

void* allocateZeroed(std::size_t bytes) {
    if (bytes == 0)
        return nullptr;
#if defined(__linux__)
    if (bytes >= mappedFrom) {
        if (void* block = takeRetained(mappedLength(bytes)))
            return block;
        // Mapped with a huge page of slack, then trimmed to start on a huge-page boundary, so
        // the block's whole huge pages can be backed as such: a 36 MB vertex array then costs
        // 17 huge-page faults and 87 small ones for its end instead of 8,789. The end stays in
        // small pages so that the block holds no more than it uses.
        const std::size_t length = mappedLength(bytes);
        void* raw = mmap(nullptr, length + hugePage, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED)
            throw std::bad_alloc();
        const auto start = reinterpret_cast<std::uintptr_t>(raw);
        const auto aligned = (start + hugePage - 1) & ~(hugePage - 1);
        if (aligned > start)
            munmap(raw, aligned - start);
        if (const std::size_t tail = start + hugePage - aligned; tail != 0)
            munmap(reinterpret_cast<void*>(aligned + length), tail);
#if defined(MADV_HUGEPAGE)
        if (const std::size_t whole = bytes & ~(hugePage - 1); whole != 0)
            madvise(reinterpret_cast<void*>(aligned), whole, MADV_HUGEPAGE);
#endif
        noteMapped(length);
        return reinterpret_cast<void*>(aligned);
    }
#endif
    void* block = std::calloc(bytes, 1);
    if (!block)
        throw std::bad_alloc();
    return block;
}

void releaseZeroed(void* block, std::size_t bytes) noexcept {
    if (!block)
        return;
#if defined(__linux__)
    if (bytes >= mappedFrom) {
        retainBlock(block, mappedLength(bytes));
        return;
    }
#endif
    std::free(block);
}

std::size_t trimZeroed(void* block, std::size_t bytes, std::size_t used) noexcept {
#if defined(__linux__)
    if (block && bytes >= mappedFrom) {
        // Costs the import no time: the pages are given back here instead of with the model
        // (10M-facet binary import, fastest of 11 runs, 110.4 ns/facet without, 110.6 with).
        // The block stays above the mapping size and a page over it, so that whatever item size
        // divides what it keeps, releaseZeroed still knows it for a mapped one.
        const std::size_t keep = std::max(mappedLength(used), mappedFrom + page);
        if (const std::size_t length = mappedLength(bytes); length > keep) {
            retainBlock(static_cast<char*>(block) + keep, length - keep);
            return keep;
        }
    }
#endif
    (void)block;
    (void)used;
    return bytes;
}

} // namespace znGeom::detail

namespace znGeom {

void releaseKeptStorage() noexcept {
#if defined(__linux__)
    detail::releaseRetained();
#endif
}

} // namespace znGeom
