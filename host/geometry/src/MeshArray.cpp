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

// Asks the system to back the whole huge pages inside a fresh, untouched block of 4 MiB or more
// with huge pages where it offers them: a page fault per 4 KiB page and the TLB misses of small
// pages cost more than the import's passes over the arrays. Advising every such block, not only
// those of up to 64 MiB, makes a large import faster and as steady from run to run, also beside
// other processes that fill and free memory over and over. The price: in a virtual machine that
// hands freed memory back to its host, an import run after a process of small pages may find no
// huge page ready and fault slowly, so its time varies widely there; with huge pages disabled
// it runs steadily, but slower in the usual round. Nor does small pages once huge ones come
// slowly pay: it spares that import little, and a process of small pages leaves no huge page
// ready for the import after it, which then faults slowly too. A hint only: it never reaches
// memory outside the block.
void adviseHugePages([[maybe_unused]] void* block, [[maybe_unused]] std::size_t bytes) noexcept {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t huge = std::uintptr_t(1) << 21;
    if (bytes < 2 * huge)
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
