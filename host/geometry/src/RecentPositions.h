#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "MergeCells.h"

// The library's own, hidden: libGeometryAlg exports the host contract and the stand-in's
// extension only.
#pragma GCC visibility push(hidden)
namespace znGeom::detail {

// The last vertex seen at each of 2^14 hashed positions. A soup repeats each corner a few
// triangles later, so most vertices find their answer here without touching the grid, which
// makes the merge several times as fast. An entry keeps the position's hash, so that a stale
// entry is told apart without reading its long evicted vertex. 128 KiB whatever the mesh.
class RecentPositions {
public:
    RecentPositions() : entries(new Entry[size]) { std::fill_n(entries.get(), size, Entry{0, -1}); }

    // The vertex remembered at the position of `bits` (`hash` = bits.hash()), or -1.
    int find(const PositionBits& bits, std::uint32_t hash, const float* xyz) const {
        const Entry& e = entries[slotOf(hash)];
        if (e.hash == hash && e.vertex >= 0 &&
            PositionBits(xyz + static_cast<std::size_t>(e.vertex) * 3).equals(bits))
            return e.vertex;
        return -1;
    }

    void remember(std::uint32_t hash, int vertex) { entries[slotOf(hash)] = {hash, vertex}; }

private:
    static constexpr int bits = 14;
    static constexpr std::size_t size = std::size_t(1) << bits;
    struct Entry {
        std::uint32_t hash;
        int vertex;
    };
    static std::size_t slotOf(std::uint32_t hash) { return hash >> (32 - bits); }

    std::unique_ptr<Entry[]> entries;
};

} // namespace znGeom::detail
#pragma GCC visibility pop
