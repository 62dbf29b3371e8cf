#pragma once

#include <cstddef>
#include <new>
#include <type_traits>

// Threads: an array is unguarded: one array belongs to one thread at a time. Arrays share no
// state with each other (no pool, no lock), so they are as safe across fork() as the C heap.

namespace znGeom {

// A block of bytes on the C heap whose new bytes read as zero. A fresh block comes from calloc,
// which leaves the system's fresh pages as they come, already zero, so a reader that overwrites
// the whole block faults each page in once instead of clearing it first; one of 4 MiB or more is
// advised for huge pages. Resizing reallocs: a large block shrunk gives its unused tail back to the
// system (the merge shrinks a soup's vertex array to about a sixth), and growing clears the new
// bytes. A freed block is the heap's again at once; nothing is kept for later blocks.
class ZeroedBytes {
public:
    ZeroedBytes() = default;
    ZeroedBytes(const ZeroedBytes& other);
    ZeroedBytes(ZeroedBytes&& other) noexcept;
    ZeroedBytes& operator=(ZeroedBytes other) noexcept;
    ~ZeroedBytes();

    void* data() const noexcept { return block; }
    std::size_t size() const noexcept { return length; }

    // `bytes` bytes: the first ones kept, the others zero. Throws std::bad_alloc, leaving the
    // block as it was.
    void resize(std::size_t bytes);
    // `bytes` bytes copied from `from` (which may be null only for 0 bytes).
    void assign(const void* from, std::size_t bytes);

private:
    void* block = nullptr;
    std::size_t length = 0;
};

// The storage of the mesh records: a growable array of trivially copyable items whose new items
// read as zero, as std::vector's value-initialised ones do, without writing them when fresh.
template <class Item>
class MeshArray {
    static_assert(std::is_trivially_copyable<Item>::value, "items are copied as bytes");

public:
    Item* data() noexcept { return static_cast<Item*>(bytes.data()); }
    const Item* data() const noexcept { return static_cast<const Item*>(bytes.data()); }
    std::size_t size() const noexcept { return bytes.size() / sizeof(Item); }
    bool empty() const noexcept { return bytes.size() == 0; }
    Item& operator[](std::size_t i) noexcept { return data()[i]; }
    const Item& operator[](std::size_t i) const noexcept { return data()[i]; }
    Item* begin() noexcept { return data(); }
    Item* end() noexcept { return data() + size(); }
    const Item* begin() const noexcept { return data(); }
    const Item* end() const noexcept { return data() + size(); }

    // `n` items: the first ones kept, the others zero.
    void resize(std::size_t n) { bytes.resize(bytesFor(n)); }
    // `n` items copied from `from`.
    void assign(const Item* from, std::size_t n) { bytes.assign(from, bytesFor(n)); }

private:
    static std::size_t bytesFor(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(Item))
            throw std::bad_alloc();
        return n * sizeof(Item);
    }

    ZeroedBytes bytes;
};

} // namespace znGeom
