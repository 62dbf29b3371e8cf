#include <znGeom/MeshArray.h>

#include <cstdlib>
#include <cstring>
#include <utility>

#include "FreshPages.h"

namespace znGeom {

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
        detail::prepareFreshPages(block, bytes);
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
