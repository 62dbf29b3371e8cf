#include <znGeom/MeshArray.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace znGeom {

namespace {

// Asks the system to back the whole huge pages inside a fresh, untouched block with huge pages
// where it offers them: a page fault per 4 KiB page and the TLB misses of small pages cost more
// than the import's passes over the arrays. Only blocks of up to 64 MiB: a huge page's fault
// clears 2 MiB at once, and in a virtual machine whose freed memory is slow to touch again that
// time swings from run to run: an import of large blocks ran at another speed every run. Bounded,
// large imports run steadily on ordinary pages, giving up the speed of their fast runs. Fresh
// processes pinned to one core in alternating rounds, the import against it with huge pages
// disabled for the process (bench/compare/fresh-rounds.sh with SMALL_PAGES=1): every block advised,
// the 10M-facet sphere's slowest of 5 runs took 1.88 times its fastest (0.78-1.47 s; 1.38-1.63 s
// with none advised); up to 64 MiB, 1.18 (1.23-1.45 s), at 1.39 (1.31-1.51) times the time of
// advising every block in a quieter minute. The 1M sphere's blocks are all below the bound: its
// import takes 0.66 (0.61-0.75) of the CPU time of small pages when it follows other heap work
// (SESSION=3). A hint only: it never reaches memory outside the block.
void adviseHugePages([[maybe_unused]] void* block, [[maybe_unused]] std::size_t bytes) noexcept {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t huge = std::uintptr_t(1) << 21;
    constexpr std::size_t largest = std::size_t(64) << 20;
    if (bytes < 2 * huge || bytes > largest)
        return;
    const auto start = (reinterpret_cast<std::uintptr_t>(block) + huge - 1) & ~(huge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(block) + bytes) & ~(huge - 1);
    if (end > start)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#endif
}

} // namespace

ZeroedBytes::ZeroedBytes(const ZeroedBytes& other) {
    assign(other.block, other.length);
}

ZeroedBytes::ZeroedBytes(ZeroedBytes&& other) noexcept
    : block(std::exchange(other.block, nullptr)), length(std::exchange(other.length, 0)) {}

ZeroedBytes& ZeroedBytes::operator=(ZeroedBytes other) noexcept {
    std::swap(block, other.block);
    std::swap(length, other.length);
    return *this;
}

ZeroedBytes::~ZeroedBytes() {
    std::free(block);
}

void ZeroedBytes::resize(std::size_t bytes) {
    if (bytes == length)
        return;
    if (bytes == 0) {
        std::free(std::exchange(block, nullptr));
        length = 0;
        return;
    }
    if (!block) {
        block = std::calloc(bytes, 1);
        if (!block)
            throw std::bad_alloc();
        adviseHugePages(block, bytes);
        length = bytes;
        return;
    }
    void* moved = std::realloc(block, bytes);
    if (!moved) {
        if (bytes > length)
            throw std::bad_alloc();
        // A shrink the heap could not do in place: the larger block serves, and growing clears
        // from the size on, so the bytes beyond it never show.
        length = bytes;
        return;
    }
    if (bytes > length)
        std::memset(static_cast<char*>(moved) + length, 0, bytes - length);
    block = moved;
    length = bytes;
}

void ZeroedBytes::assign(const void* from, std::size_t bytes) {
    void* fresh = nullptr;
    if (bytes != 0) {
        fresh = std::malloc(bytes);
        if (!fresh)
            throw std::bad_alloc();
        std::memcpy(fresh, from, bytes);
    }
    std::free(block);
    block = fresh;
    length = bytes;
}

} // namespace znGeom
