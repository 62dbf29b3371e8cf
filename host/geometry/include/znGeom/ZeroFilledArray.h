#pragma once

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

// Threads: an array is unguarded: one array belongs to one thread at a time.

namespace znGeom {

namespace detail {

// `bytes` of zero bytes (null for 0; throws std::bad_alloc). Large blocks are kept blocks of
// earlier arrays, cleared, or else come straight from the system, which hands out zero pages on
// first touch, so nothing is written there: a reader that overwrites the whole block faults each
// page in once instead of zeroing it first.
void* allocateZeroed(std::size_t bytes);
// Gives back a block of allocateZeroed(bytes); a large one is kept for the next arrays.
void releaseZeroed(void* block, std::size_t bytes) noexcept;
// Gives back the whole pages of a block of allocateZeroed(bytes) that lie beyond its first
// `used` bytes, where the block is a large one; they are kept as releaseZeroed() keeps a block.
// Returns the bytes the block keeps (at least `used`); from then on it is a block of that many
// bytes.
std::size_t trimZeroed(void* block, std::size_t bytes, std::size_t used) noexcept;

} // namespace detail

// The large blocks (1 MiB and more) that mesh arrays give back are kept for the arrays of the
// next import in this process, which then need no fresh pages from the system: at most as many
// bytes as the process's arrays once held at the same time, marked free so that the system may
// take their pages back when memory runs short. This returns them to the system at once, for a
// host that imports no more for a while. Any thread may call it.
void releaseKeptStorage() noexcept;

// A standard allocator over the same blocks, for mesh tables kept in std::vector: a large table
// then takes the pages the soup gave back instead of fresh ones. Its storage reads as zero, so
// elements it constructs without a value are left as they are: resize() of a vector with no
// storage yet gives zeros without writing them.
template <class T>
struct MeshArrayAllocator {
    static_assert(std::is_trivially_copyable_v<T>);
    using value_type = T;
    MeshArrayAllocator() noexcept = default;
    template <class U>
    MeshArrayAllocator(const MeshArrayAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_alloc();
        return static_cast<T*>(detail::allocateZeroed(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { detail::releaseZeroed(p, n * sizeof(T)); }
    // Only the construction without a value is the allocator's own; with values, std::vector
    // constructs in place as with any allocator.
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U; // default-initialised: the zero bytes stay
    }
    template <class U>
    bool operator==(const MeshArrayAllocator<U>&) const noexcept {
        return true;
    }
};

// The storage of the mesh records: a growable array of trivially copyable items whose new items
// read as zero bytes, as std::vector's value-initialised ones do, without writing them.
template <class Item>
class ZeroFilledArray {
    static_assert(std::is_trivially_copyable_v<Item>);

public:
    ZeroFilledArray() = default;
    ZeroFilledArray(const ZeroFilledArray& other) { assign(other.items, other.count); }
    ZeroFilledArray(ZeroFilledArray&& other) noexcept
        : items(std::exchange(other.items, nullptr)), count(std::exchange(other.count, 0)),
          capacity(std::exchange(other.capacity, 0)) {}
    ZeroFilledArray& operator=(ZeroFilledArray other) noexcept {
        std::swap(items, other.items);
        std::swap(count, other.count);
        std::swap(capacity, other.capacity);
        return *this;
    }
    ~ZeroFilledArray() { detail::releaseZeroed(items, capacity * sizeof(Item)); }

    Item* data() noexcept { return items; }
    const Item* data() const noexcept { return items; }
    std::size_t size() const noexcept { return count; }
    bool empty() const noexcept { return count == 0; }
    Item& operator[](std::size_t i) noexcept { return items[i]; }
    const Item& operator[](std::size_t i) const noexcept { return items[i]; }

    // `n` items: the first ones kept, the others zero. Shrinking a large block gives its unused
    // pages back (to be kept for the next arrays): the merge shrinks a soup's vertex array to a
    // sixth, and the mesh would otherwise hold the whole soup's memory for as long as the model
    // lives.
    void resize(std::size_t n) {
        if (n <= capacity) {
            if (n > count) // items beyond the size may hold earlier content
                std::memset(static_cast<void*>(items + count), 0, (n - count) * sizeof(Item));
            else if (n < count)
                capacity = detail::trimZeroed(items, capacity * sizeof(Item), n * sizeof(Item)) /
                           sizeof(Item);
            count = n;
            return;
        }
        ZeroFilledArray grown;
        grown.reserveFresh(n);
        if (count != 0)
            std::memcpy(static_cast<void*>(grown.items), items, count * sizeof(Item));
        grown.count = n;
        *this = std::move(grown);
    }

    // `n` items copied from `from` (null: zero items).
    void assign(const Item* from, std::size_t n) {
        ZeroFilledArray fresh;
        fresh.reserveFresh(n);
        if (from && n != 0)
            std::memcpy(static_cast<void*>(fresh.items), from, n * sizeof(Item));
        fresh.count = n;
        *this = std::move(fresh);
    }

private:
    void reserveFresh(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(Item))
            throw std::bad_alloc();
        items = static_cast<Item*>(detail::allocateZeroed(n * sizeof(Item)));
        capacity = n;
    }

    Item* items = nullptr;
    std::size_t count = 0;
    std::size_t capacity = 0;
};

} // namespace znGeom
