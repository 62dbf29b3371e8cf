#pragma once

#include <cstddef>

namespace stlio {

// Scratch memory for one analysis: a single zero-filled block from calloc, handed out in pieces
// and returned whole.
class WorkArena {
public:
    // Room for `bytes` bytes of pieces (each piece may take up to 63 more for its alignment).
    // Throws std::bad_alloc when the storage cannot be had.
    explicit WorkArena(std::size_t bytes);
    ~WorkArena();
    WorkArena(const WorkArena&) = delete;
    WorkArena& operator=(const WorkArena&) = delete;

    // `count` zeroed elements, aligned to 64 bytes; throws std::bad_alloc past the room asked.
    template <typename T>
    T* take(std::size_t count) {
        return static_cast<T*>(takeBytes(count * sizeof(T)));
    }

    // The bytes asked for `count` elements of T, alignment included.
    template <typename T>
    static constexpr std::size_t room(std::size_t count) {
        return count * sizeof(T) + kAlignment - 1;
    }

private:
    static constexpr std::size_t kAlignment = 64;
    void* takeBytes(std::size_t bytes);

    char* block_; // the whole block
    char* next_;
    char* end_;
};

} // namespace stlio
