#include "MergeTargets.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>

#include <znBase/Progress.h>
#include <znGeom/MeshStats.h>

#include "HugePages.h"
#include "MergeCells.h"
#include "MeshPass.h"

namespace znGeom::detail {

namespace {

// Vertices are taken in blocks: first the table slots of the whole block are prefetched, then
// the block is placed, so the slow random reads of the table overlap instead of queueing.
constexpr int blockSize = 64;
static_assert(progressStep % blockSize == 0);

// The cache of recent positions: a soup repeats each corner a few triangles later, so most
// vertices find their answer there without touching the grid. An entry keeps the position's
// hash, so that a stale entry is told apart without reading its (long evicted) vertex.
constexpr int recentBits = 14;
struct Recent {
    std::uint32_t hash;
    int vertex;
};

// While the pass runs, target[] of a kept vertex links it to the next kept vertex of its cell:
// chainEnd ends the chain, linkTo(j) continues with vertex j. So the grid needs no array of its
// own besides the table of chain heads.
constexpr int chainEnd = -1;
constexpr int linkTo(int next) {
    return -2 - next;
}
constexpr int linkedVertex(int code) {
    return -2 - code;
}

// One greedy pass over the vertices with a hash grid of kept vertices: an open-addressing table
// (power of two, linear probing) maps each occupied cell to the head of its chain. A slot holds
// the head's index and, in the bits that the largest index leaves free, a few more bits of the
// cell's hash; the cell itself is recomputed from the head vertex when those bits match.
template <class Cells>
class MergePass {
public:
    MergePass(const float* xyz, int count, float tolerance, int* target, const Cells& cells)
        : xyz(xyz), count(count), target(target), cells(cells),
          tolerance2(double(tolerance) * double(tolerance)), recent(new Recent[1 << recentBits]) {
        std::fill_n(recent.get(), 1 << recentBits, Recent{0, -1});
        indexBits = std::max(1, int(std::bit_width(unsigned(std::max(count - 1, 1)))));
        indexMask = (1u << indexBits) - 1;
        tagMask = (1u << (31 - indexBits)) - 1;
        const auto n = static_cast<std::size_t>(count);
        // A closed mesh read as a soup has about one position per six corners, so a third of
        // the count keeps the table at most half full without growing; the ceiling keeps it at
        // most 80% full when every vertex has a cell of its own.
        maxSlots = std::bit_ceil(n + n / 4 + 16);
        allocate(std::min(maxSlots, std::bit_ceil(n / 3 + 16)));
    }

    // Adds the work done to the thread's statistics.
    ~MergePass() {
        MeshAlgorithmStats& stats = meshAlgorithmStats();
        stats.mergeDistanceTests += distanceTests;
        stats.mergeTableProbes += tableProbes;
    }

    void run(znUtil::Progress& progress) {
        Plan plans[blockSize];
        for (int first = 0, last; first < count; first = last) {
            reportAtStep(progress, first);
            last = first + std::min(count - first, blockSize);
            int fresh = 0;
            for (int i = first; i < last; ++i)
                fresh += look(i, plans[fresh]);
            for (int k = 0; k < fresh; ++k)
                place(plans[k]);
        }
    }

private:
    // A vertex at a position new to the cache of recent positions, with its cell.
    struct Plan {
        int vertex;
        std::uint64_t cellHash;
        Cell home;
        bool leavesCell;
    };

    const float* at(int v) const { return xyz + static_cast<std::size_t>(v) * 3; }

    void allocate(std::size_t size) {
        slots.reset();
        slots = workArray(size);
        std::fill_n(slots.get(), size, -1);
        numSlots = size;
        mask = size - 1;
        used = 0;
    }

    unsigned tagOf(std::uint64_t hash) const { return unsigned(hash >> 33) & tagMask; }
    int entry(int vertex, std::uint64_t hash) const {
        return int(tagOf(hash) << indexBits | unsigned(vertex));
    }
    int headOf(std::size_t slot) const { return int(unsigned(slots[slot]) & indexMask); }

    // The slot of cell c (hash h): the one holding its chain head, or the empty one where it
    // would go.
    std::size_t find(const Cell& c, std::uint64_t h) {
        const unsigned tag = tagOf(h);
        for (std::size_t s = h & mask;; s = (s + 1) & mask) {
            ++tableProbes;
            const int e = slots[s];
            if (e < 0 || ((unsigned(e) >> indexBits) == tag &&
                          cells.cellOf(at(int(unsigned(e) & indexMask))) == c))
                return s;
        }
    }

    Recent& recentSlot(std::uint32_t hash) { return recent[hash >> (32 - recentBits)]; }

    // The first look at vertex i. A repeat of a cached position joins the first vertex seen
    // there, which has the same answer: any kept vertex added since lies after that answer. (That
    // vertex may itself be placed later in this block, as placing depends on earlier kept
    // vertices only.) Otherwise the position is new: the cache takes it at once, and `plan` gets
    // its cell, whose table reads are started; returns true then. A vertex that is not finite is
    // kept, in no cell.
    bool look(int i, Plan& plan) {
        const float* p = at(i);
        const PositionBits bits(p);
        const std::uint32_t positionHash = bits.hash();
        Recent& cached = recentSlot(positionHash);
        // The cache holds finite vertices only, so a match is finite too.
        if (cached.hash == positionHash && cached.vertex >= 0 &&
            PositionBits(at(cached.vertex)).equals(bits)) {
            target[i] = cached.vertex;
            return false;
        }
        if (!bits.finite()) {
            target[i] = chainEnd;
            return false;
        }
        cached = {positionHash, i};
        plan.vertex = i;
        plan.home = cells.cellOf(p);
        plan.cellHash = hashCell(plan.home);
        __builtin_prefetch(&slots[plan.cellHash & mask]);
        plan.leavesCell = cells.leavesCell(p, plan.home);
        if (plan.leavesCell) {
            Cell lo, hi;
            cells.reachedCells(p, lo, hi);
            forEachCell(lo, hi, [&](const Cell& c) {
                if (!(c == plan.home))
                    __builtin_prefetch(&slots[hashCell(c) & mask]);
            });
        }
        return true;
    }

    // Lowers `best` to the lowest kept vertex of the chain within the tolerance of p.
    void scanChain(int j, const float* p, int& best) {
        for (;;) {
            ++distanceTests;
            if (j < best && squaredDistance(p, at(j)) <= tolerance2)
                best = j;
            const int code = target[j];
            if (code == chainEnd)
                return;
            j = linkedVertex(code);
        }
    }

    void place(const Plan& plan) {
        const int i = plan.vertex;
        const float* p = at(i);

        const std::size_t slot = find(plan.home, plan.cellHash);
        const int head = slots[slot] >= 0 ? headOf(slot) : -1;
        int best = count;
        for (int j = head; j >= 0;) {
            ++distanceTests;
            const float* q = at(j);
            // An equal kept position is the earliest kept vertex within the tolerance: had an
            // earlier one been within reach of it, the equal one would not have been kept.
            if (samePosition(p, q)) {
                target[i] = j;
                return;
            }
            if (j < best && squaredDistance(p, q) <= tolerance2)
                best = j;
            const int code = target[j];
            j = code == chainEnd ? -1 : linkedVertex(code);
        }
        if (plan.leavesCell) {
            Cell lo, hi;
            cells.reachedCells(p, lo, hi);
            forEachCell(lo, hi, [&](const Cell& c) {
                if (c == plan.home)
                    return;
                const std::size_t s = find(c, hashCell(c));
                if (slots[s] >= 0)
                    scanChain(headOf(s), p, best);
            });
        }
        if (best < count) {
            target[i] = best;
            return;
        }

        // Kept: i becomes the head of its cell's chain.
        if (head >= 0) {
            target[i] = linkTo(head);
        } else {
            target[i] = chainEnd;
            ++used;
        }
        slots[slot] = entry(i, plan.cellHash);
        if (2 * used > numSlots && numSlots < maxSlots)
            rebuild(numSlots * 2, i);
    }

    // Doubles the table: the old one goes first, so only one is held at a time; the chains are
    // relinked from the kept vertices up to `last`, which lie where they were, in blocks whose
    // table reads are started together.
    void rebuild(std::size_t size, int last) {
        allocate(size);
        Plan kept[blockSize];
        for (int first = 0, end; first <= last; first = end) {
            end = first + std::min(last + 1 - first, blockSize);
            int n = 0;
            for (int j = first; j < end; ++j) {
                if (target[j] >= 0 || !isFinite(at(j)))
                    continue;
                Plan& k = kept[n++];
                k.vertex = j;
                k.home = cells.cellOf(at(j));
                k.cellHash = hashCell(k.home);
                __builtin_prefetch(&slots[k.cellHash & mask]);
            }
            for (int m = 0; m < n; ++m) {
                const Plan& k = kept[m];
                const std::size_t s = find(k.home, k.cellHash);
                if (slots[s] >= 0) {
                    target[k.vertex] = linkTo(headOf(s));
                } else {
                    target[k.vertex] = chainEnd;
                    ++used;
                }
                slots[s] = entry(k.vertex, k.cellHash);
            }
        }
    }

    const float* xyz;
    int count;
    int* target;
    Cells cells;
    double tolerance2;
    std::unique_ptr<Recent[]> recent;
    std::unique_ptr<int[]> slots;
    int indexBits = 0;
    unsigned indexMask = 0, tagMask = 0;
    std::size_t numSlots = 0, mask = 0, used = 0, maxSlots = 0;
    std::int64_t distanceTests = 0, tableProbes = 0;
};

} // namespace

void findMergeTargets(const float* xyz, int count, float tolerance, double edgeLength, int* target,
                      znUtil::Progress& progress) {
    if (!(tolerance >= 0.0f)) { // negative or NaN: nothing merges
        std::fill_n(target, count, chainEnd);
        return;
    }
    if (tolerance == 0.0f)
        MergePass<ExactCells>(xyz, count, tolerance, target, ExactCells{}).run(progress);
    else
        MergePass<ToleranceCells>(xyz, count, tolerance, target,
                                  ToleranceCells(tolerance, edgeLength))
            .run(progress);
}

} // namespace znGeom::detail
