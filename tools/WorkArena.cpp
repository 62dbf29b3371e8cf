#include "WorkArena.h"

#include <cstdint>
#include <new>

#include <sys/mman.h>

namespace stlio {

namespace {

constexpr std::size_t kHugePage = std::size_t{1} << 21;

std::size_t roundUp(std::size_t n, std::size_t to) {
    return (n + to - 1) / to * to;
}

} // namespace

WorkArena::WorkArena(std::size_t bytes) {
    // One huge page more than the room, so that the room can start on a huge-page boundary
    // and end on one: every page it uses can then be a huge one.
    const std::size_t room = roundUp(bytes == 0 ? 1 : bytes, kHugePage);
    mappedBytes_ = room + kHugePage;
    mapping_ =
        ::mmap(nullptr, mappedBytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping_ == MAP_FAILED)
        throw std::bad_alloc();
    next_ = reinterpret_cast<char*>(roundUp(reinterpret_cast<std::uintptr_t>(mapping_), kHugePage));
    end_ = next_ + room;
#if defined(MADV_HUGEPAGE)
    ::madvise(next_, room, MADV_HUGEPAGE); // only advice: without it the pages are small
#endif
}

WorkArena::~WorkArena() {
    ::munmap(mapping_, mappedBytes_);
}

void* WorkArena::takeBytes(std::size_t bytes) {
    char* at =
        reinterpret_cast<char*>(roundUp(reinterpret_cast<std::uintptr_t>(next_), kAlignment));
    if (bytes > static_cast<std::size_t>(end_ - at))
        throw std::bad_alloc();
    next_ = at + bytes;
    return at;
}

} // namespace stlio
