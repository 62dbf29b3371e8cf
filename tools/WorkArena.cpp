/*
 * Hands out aligned pieces of one zeroed block by moving a pointer forward; pieces are not freed
 * singly, only with the whole block.
 */
#include "WorkArena.h"

#include <cstdint>
#include <cstdlib>
#include <new>

namespace stlio {

namespace {

std::size_t roundUp(std::size_t n, std::size_t to) {
    return (n + to - 1) / to * to;
}

} // namespace

WorkArena::WorkArena(std::size_t bytes)
    : block_(static_cast<char*>(std::calloc(bytes, 1))), next_(block_), end_(block_ + bytes) {
    // calloc may return null for zero bytes, which is no failure.
    if (!block_ && bytes != 0)
        throw std::bad_alloc();
}

WorkArena::~WorkArena() {
    std::free(block_);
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
