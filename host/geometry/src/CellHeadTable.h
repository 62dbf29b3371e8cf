#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>

#include <znGeom/MeshArray.h>

// The library's own, hidden: libGeometryAlg exports the host contract and the stand-in's
// extension only.
#pragma GCC visibility push(hidden)
namespace znGeom::detail {

// The merge's grid: an open-addressing table (power of two, linear probing) that maps each
// occupied cell to the head of its chain of kept vertices. Cells are known by their hash only;
// the caller tells whether a head's vertex lies in the cell sought. A cell may be marked split,
// its kept vertices but the head moved to a finer grid.
class CellHeadTable {
public:
    // A table for a pass over `count` vertices.
    explicit CellHeadTable(int count) : CellHeadTable(count, 0) {
        // Grows from a third of the count, which a closed mesh read as a soup (one position per
        // six corners) fills at most half, up to a ceiling at most 80% full when every vertex has
        // a cell of its own: a closed surface's soup is then merged with a much smaller table than
        // one sized for the worst case, in the same time.
        const auto n = static_cast<std::size_t>(count);
        reset(std::min(maxSlots, std::bit_ceil(n / 3 + 16)));
    }

    // The same with `size` slots to start with (a power of two; 0: none until reset()), for a
    // part of a pass whose extent is not known in advance.
    CellHeadTable(int count, std::size_t size) {
        // Room for the index `count` itself, which no vertex has: a split cell's slot, its sign
        // bit set, then never reads as the empty -1.
        indexBits = std::max(1, int(std::bit_width(unsigned(std::max(count, 1)))));
        indexMask = (1u << indexBits) - 1;
        tagMask = (1u << (31 - indexBits)) - 1;
        const auto n = static_cast<std::size_t>(count);
        maxSlots = std::bit_ceil(n + n / 4 + 16);
        if (size > 0)
            reset(size);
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

    // The cells held.
    std::size_t cells() const { return used; }

    // The size that keeps the table at most half full with `more` cells added (a `spread`th
    // full): the present size (16 at least) doubled as often as that needs, up to the ceiling.
    std::size_t sizeFor(std::size_t more, std::size_t spread = 2) const {
        std::size_t size = std::max(numSlots, std::size_t(16));
        while (spread * (used + more) > size && size < maxSlots)
            size *= 2;
        return size;
    }

    // Gives the table `size` empty slots (a power of two), then calls refile(head) with the head
    // of each cell it held, for the caller to file that cell's vertices anew. The old slots are
    // held until then.
    template <class Refile>
    void regrowFrom(std::size_t size, Refile refile) {
        const MeshArray<int> old = std::exchange(slots, MeshArray<int>());
        const std::size_t oldSlots = numSlots;
        reset(size);
        for (std::size_t k = 0; k < oldSlots; ++k)
            if (old[k] != empty)
                refile(int(unsigned(old[k]) & indexMask));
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
            if (e == empty || (((unsigned(e) >> indexBits) & tagMask) == tag &&
                               isCell(int(unsigned(e) & indexMask))))
                return s;
        }
    }

    // The head vertex of the cell with hash h, the cell told by the hash's tag alone, or -1 when
    // no such cell is held.
    int headByTag(std::uint64_t h) {
        const unsigned tag = tagOf(h);
        for (std::size_t s = h & mask;; s = (s + 1) & mask) {
            ++probes;
            const int e = slots[s];
            if (e == empty)
                return -1;
            if (((unsigned(e) >> indexBits) & tagMask) == tag)
                return int(unsigned(e) & indexMask);
        }
    }

    // The head vertex held in `slot`, or -1 when it is empty.
    int head(std::size_t slot) const {
        return slots[slot] != empty ? int(unsigned(slots[slot]) & indexMask) : -1;
    }

    // Whether the cell in `slot` is split.
    bool split(std::size_t slot) const { return slots[slot] < empty; }

    // Makes `vertex` the head of the cell with hash h, whose slot find() gave.
    void setHead(std::size_t slot, int vertex, std::uint64_t h) {
        if (slots[slot] == empty)
            ++used;
        slots[slot] = int(tagOf(h) << indexBits | unsigned(vertex));
    }

    // Marks the cell in `slot`, which holds a head, split.
    void markSplit(std::size_t slot) { slots[slot] = int(unsigned(slots[slot]) | 1u << 31); }

    // Slots read by find(), for the work statistics.
    std::int64_t probes = 0;

private:
    // A slot holds the head's index and, in the bits that the largest index leaves free, a few
    // more bits of the cell's hash: a probe passes over another cell without reading its head
    // vertex: those random reads made the merge much slower.
    unsigned tagOf(std::uint64_t h) const { return unsigned(h >> 33) & tagMask; }

    static constexpr int empty = -1;

    MeshArray<int> slots;
    int indexBits = 0;
    unsigned indexMask = 0, tagMask = 0;
    std::size_t numSlots = 0, mask = 0, used = 0, maxSlots = 0;
};

} // namespace znGeom::detail
#pragma GCC visibility pop
