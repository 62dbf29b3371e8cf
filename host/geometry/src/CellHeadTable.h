#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

#include <znGeom/MeshArray.h>

// The library's own, hidden: libGeometryAlg exports the host contract and the stand-in's
// extension only.
#pragma GCC visibility push(hidden)
namespace znGeom::detail {

// The merge's grid: an open-addressing table (power of two, linear probing) that maps each
// occupied cell to the head of its chain of kept vertices. Cells are known by their hash only;
// the caller tells whether a head's vertex lies in the cell sought.
class CellHeadTable {
public:
    // A table for a pass over `count` vertices.
    explicit CellHeadTable(int count) {
        indexBits = std::max(1, int(std::bit_width(unsigned(std::max(count - 1, 1)))));
        indexMask = (1u << indexBits) - 1;
        tagMask = (1u << (31 - indexBits)) - 1;
        // Grows from a third of the count, which a closed mesh read as a soup (one position per
        // six corners) fills at most half, up to a ceiling at most 80% full when every vertex has
        // a cell of its own: a closed surface's soup is then merged with a much smaller table than
        // one sized for the worst case, in the same time.
        const auto n = static_cast<std::size_t>(count);
        maxSlots = std::bit_ceil(n + n / 4 + 16);
        reset(std::min(maxSlots, std::bit_ceil(n / 3 + 16)));
    }

    // Empties the table and gives it `size` slots (a power of two). The old slots go first, so
    // that only one table is held at a time.
    void reset(std::size_t size) {
        slots = MeshArray<int>();
        slots.resize(size);
        std::fill_n(slots.data(), size, -1);
        numSlots = size;
        mask = size - 1;
        used = 0;
    }

    std::size_t size() const { return numSlots; }

    // The size that keeps the table at most half full with `more` cells added: the present size
    // doubled as often as that needs, up to the ceiling.
    std::size_t sizeFor(std::size_t more) const {
        std::size_t size = numSlots;
        while (2 * (used + more) > size && size < maxSlots)
            size *= 2;
        return size;
    }

    // Starts reading the first slot of the cell with hash h: without it the merge is slower, even
    // with the vertices still taken in blocks.
    void prefetch(std::uint64_t h) const { __builtin_prefetch(&slots[h & mask]); }

    // The slot of the cell with hash h whose head vertex satisfies isCell(head): the one holding
    // its head, or the empty one where it would go.
    template <class IsCell>
    std::size_t find(std::uint64_t h, IsCell isCell) {
        const unsigned tag = tagOf(h);
        for (std::size_t s = h & mask;; s = (s + 1) & mask) {
            ++probes;
            const int e = slots[s];
            if (e < 0 ||
                ((unsigned(e) >> indexBits) == tag && isCell(int(unsigned(e) & indexMask))))
                return s;
        }
    }

    // The head vertex held in `slot`, or -1 when it is empty.
    int head(std::size_t slot) const {
        return slots[slot] >= 0 ? int(unsigned(slots[slot]) & indexMask) : -1;
    }

    // Makes `vertex` the head of the cell with hash h, whose slot find() gave.
    void setHead(std::size_t slot, int vertex, std::uint64_t h) {
        if (slots[slot] < 0)
            ++used;
        slots[slot] = int(tagOf(h) << indexBits | unsigned(vertex));
    }

    // Slots read by find(), for the work statistics.
    std::int64_t probes = 0;

private:
    // A slot holds the head's index and, in the bits that the largest index leaves free, a few
    // more bits of the cell's hash: a probe passes over another cell without reading its head
    // vertex: those random reads made the merge much slower.
    unsigned tagOf(std::uint64_t h) const { return unsigned(h >> 33) & tagMask; }

    MeshArray<int> slots;
    int indexBits = 0;
    unsigned indexMask = 0, tagMask = 0;
    std::size_t numSlots = 0, mask = 0, used = 0, maxSlots = 0;
};

} // namespace znGeom::detail
#pragma GCC visibility pop
