#pragma once

#include <cstddef>

namespace stlio {

// Scratch memory for one analysis: a single zero-filled block of the mesh storage, handed out in
// pieces and returned whole. After an import that block is one the clean-up gave back (the
// soup's unused tail), cleared, so the analysis touches no fresh pages; otherwise it is mapped
// fresh in huge pages where the system grants them (a page fault per 4 KiB page would cost more
// than the work done in the arrays of a million-triangle mesh).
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

    char* block_; // the whole block, given back with its size, end_ - block_
    char* next_;
    char* end_;
};

} // namespace stlio
