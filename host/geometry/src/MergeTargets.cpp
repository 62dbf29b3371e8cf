#include "MergeTargets.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include <znBase/Progress.h>
#include <znGeom/StandInExtension.h>

#include "CellHeadTable.h"
#include "KeptChains.h"
#include "MergeCells.h"
#include "MeshPass.h"
#include "RecentPositions.h"

namespace znGeom::detail {

// The parts of the merge, here and in the headers above, were each measured against going
// without them (BM_MergeVertices, bench/geometry); their comments say what each saves.
namespace {

// Vertices are taken in blocks: the table slots of the whole block are prefetched first, then
// the block is placed, so the slow random reads of the table overlap instead of queueing one
// behind the other, as they would one vertex at a time.
constexpr int blockSize = 64;
static_assert(progressStep % blockSize == 0);

// One greedy pass over the vertices, in order, with a hash grid of the vertices kept so far.
template <class Cells>
class MergePass {
public:
    MergePass(const float* xyz, int count, float tolerance, int* target, const Cells& cells)
        : xyz(xyz), count(count), target(target), cells(cells),
          tolerance2(double(tolerance) * double(tolerance)), chains(target), table(count) {}

    // Adds the work done to the thread's statistics.
    ~MergePass() {
        MeshAlgorithmStats& stats = meshAlgorithmStats();
        stats.mergeDistanceTests += distanceTests;
        stats.mergeTableProbes += table.probes;
    }

    void run(znUtil::Progress& progress) {
        Plan plans[blockSize];
        for (int first = 0, last; first < count; first = last) {
            reportAtStep(progress, first);
            // Room for the whole block first, so that the table never grows under a half-placed
            // block, whose later vertices have no answer yet.
            if (const std::size_t size = table.sizeFor(blockSize); size != table.size())
                regrow(size, first);
            last = first + std::min(count - first, blockSize);
            int fresh = 0;
            for (int i = first; i < last; ++i)
                fresh += look(i, plans[fresh]);
            for (int k = 0; k < fresh; ++k)
                place(plans[k]);
        }
    }

private:
    // A vertex at a position new to the recent positions, with its cell.
    struct Plan {
        int vertex;
        std::uint64_t cellHash;
        Cell home;
        bool leavesCell;
    };

    const float* at(int v) const { return xyz + static_cast<std::size_t>(v) * 3; }

    std::size_t findCell(const Cell& c, std::uint64_t h) {
        return table.find(h, [&](int head) { return cells.cellOf(at(head)) == c; });
    }

    // The first look at vertex i. A repeat of a recent position joins the first vertex seen
    // there, which has the same answer: any kept vertex added since lies after that answer. (That
    // vertex may itself be placed later in this block, as placing depends on earlier kept
    // vertices only.) Otherwise the position is new: it is remembered at once, and `plan` gets
    // its cell, whose table reads are started; returns true then. A vertex that is not finite is
    // kept, in no cell.
    bool look(int i, Plan& plan) {
        const float* p = at(i);
        const PositionBits bits(p);
        const std::uint32_t positionHash = bits.hash();
        // Only finite vertices are remembered, so a vertex found is finite too.
        const int seen = recent.find(bits, positionHash, xyz);
        if (seen >= 0) {
            target[i] = seen;
            return false;
        }
        if (!bits.finite()) {
            target[i] = KeptChains::end;
            return false;
        }
        recent.remember(positionHash, i);
        plan.vertex = i;
        plan.home = cells.cellOf(p);
        plan.cellHash = hashCell(plan.home);
        table.prefetch(plan.cellHash);
        plan.leavesCell = cells.leavesCell(p, plan.home);
        if (plan.leavesCell)
            forOtherReachedCells(p, plan.home, [&](const Cell& c) { table.prefetch(hashCell(c)); });
        return true;
    }

    // Visits the cells besides `home` that the tolerance around p reaches.
    template <class Visit>
    void forOtherReachedCells(const float* p, const Cell& home, Visit visit) const {
        Cell lo, hi;
        cells.reachedCells(p, lo, hi);
        forEachCell(lo, hi, [&](const Cell& c) {
            if (!(c == home))
                visit(c);
        });
    }

    // Lowers `best` to the lowest kept vertex of the chain from j within the tolerance of p.
    void scanChain(int j, const float* p, int& best) {
        for (; j >= 0; j = chains.next(j)) {
            ++distanceTests;
            if (j < best && squaredDistance(p, at(j)) <= tolerance2)
                best = j;
        }
    }

    void place(const Plan& plan) {
        const int i = plan.vertex;
        const float* p = at(i);

        const std::size_t slot = findCell(plan.home, plan.cellHash);
        const int head = table.head(slot);
        int best = count;
        for (int j = head; j >= 0; j = chains.next(j)) {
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
        }
        if (plan.leavesCell)
            forOtherReachedCells(p, plan.home, [&](const Cell& c) {
                scanChain(table.head(findCell(c, hashCell(c))), p, best);
            });
        if (best < count) {
            target[i] = best;
            return;
        }
        // Kept: i becomes the head of its cell's chain.
        chains.push(i, head);
        table.setHead(slot, i, plan.cellHash);
    }

    // Gives the table `size` slots and relinks the chains from the kept vertices before `end`,
    // in blocks whose table reads are started together.
    void regrow(std::size_t size, int end) {
        table.reset(size);
        Plan kept[blockSize];
        for (int first = 0, last; first < end; first = last) {
            last = first + std::min(end - first, blockSize);
            int n = 0;
            for (int j = first; j < last; ++j) {
                if (chains.joined(j) || !isFinite(at(j)))
                    continue;
                Plan& k = kept[n++];
                k.vertex = j;
                k.home = cells.cellOf(at(j));
                k.cellHash = hashCell(k.home);
                table.prefetch(k.cellHash);
            }
            for (int m = 0; m < n; ++m) {
                const Plan& k = kept[m];
                const std::size_t s = findCell(k.home, k.cellHash);
                chains.push(k.vertex, table.head(s));
                table.setHead(s, k.vertex, k.cellHash);
            }
        }
    }

    const float* xyz;
    int count;
    int* target;
    Cells cells;
    double tolerance2;
    KeptChains chains;
    RecentPositions recent;
    CellHeadTable table;
    std::int64_t distanceTests = 0;
};

// The tolerance pass compiled once more, whole, for processors with SSE4.1, whose rounding
// instruction takes a cell's floor in one step where SSE2 needs several, so that the merge, and
// with it the import, is faster there. Flattened, so that every step of the pass is compiled
// inside this function, for this processor, while the other copy stays one that any x86-64 runs.
// The same operations in the same order: the same floors, the same merge.
#if defined(__x86_64__) && defined(__SSE2__) && !defined(__SSE4_1__) && defined(__GNUC__)
#define STLIO_MERGE_SSE41 1
[[gnu::target("sse4.1"), gnu::flatten]] void runTolerancePassSse41(const float* xyz, int count,
                                                                   float tolerance, int* target,
                                                                   const ToleranceCells& cells,
                                                                   znUtil::Progress& progress) {
    MergePass<ToleranceCells>(xyz, count, tolerance, target, cells).run(progress);
}

bool hasSse41() {
    static const bool has = __builtin_cpu_supports("sse4.1");
    return has;
}
#endif

} // namespace

void findMergeTargets(const float* xyz, int count, float tolerance, double edgeLength, int* target,
                      znUtil::Progress& progress) {
    if (!(tolerance >= 0.0f)) { // negative or NaN: nothing merges
        std::fill_n(target, count, KeptChains::end);
        return;
    }
    if (tolerance == 0.0f) {
        MergePass<ExactCells>(xyz, count, tolerance, target, ExactCells{}).run(progress);
    } else {
        const ToleranceCells cells(tolerance, edgeLength);
#if STLIO_MERGE_SSE41
        if (hasSse41()) {
            runTolerancePassSse41(xyz, count, tolerance, target, cells, progress);
            return;
        }
#endif
        MergePass<ToleranceCells>(xyz, count, tolerance, target, cells).run(progress);
    }
}

} // namespace znGeom::detail
