#include "MergeTargets.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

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

// A pass runs as one of three kinds. A plain pass, the usual one, has the cells ToleranceCells
// sizes from the mesh's edges (or exact cells), and hands over to a splitting pass after a block
// of vertices whose searches met more than crowdedBlock kept vertices in all: cells there hold
// many.
// A splitting pass splits a cell whose chain is crowdedChain long when another vertex is kept
// there: its kept vertices move to the finer grid, so that no vertex is compared with more than
// a few dozen. Once split cells hold denseTakeover kept vertices, and as many as an eighth of the
// vertices so far, it hands over to a dense pass, whose whole grid has the finer cells: it asks
// its table for nothing else and starts the reads of all the cells a vertex needs in advance.
// The plain pass leaves out the splitting pass's checks, which would slow the usual merge.
enum class PassKind { plain, splitting, dense };
constexpr std::int64_t crowdedBlock = 8 * blockSize;
constexpr int crowdedChain = 32;
constexpr std::int64_t denseTakeover = 4096;

// The tables whose cells are told apart by their tags alone (findAny()) are kept at most an
// eighth full, so that a look-up mostly ends at the first slot it reads.
constexpr std::size_t sparseSpread = 8;

// A vertex of a dense pass reaches eight cells, unless its ball ends on a cell edge.
constexpr int denseReach = 8;

// One greedy pass over the vertices, in order, with a hash grid of the vertices kept so far. A
// dense pass has cells two tolerances wide, never splits them, and knows a cell by its hash only
// (findAny()).
template <class Cells, PassKind kind = PassKind::plain>
class MergePass {
    static constexpr bool splits = kind == PassKind::splitting;
    static constexpr bool dense = kind == PassKind::dense;
    static_assert(Cells::canCrowd || kind == PassKind::plain);

public:
    // A pass that places the vertices from `from` on, those before it placed already.
    MergePass(const float* xyz, int count, float tolerance, int* target, const Cells& cells,
              int from = 0)
        : xyz(xyz), count(count), from(from), target(target), cells(cells),
          fineCells(finerOf(cells)), tolerance2(double(tolerance) * double(tolerance)),
          chains(target), table(from > 0 ? CellHeadTable(count, 0) : CellHeadTable(count)),
          fine(count, 16) {}

    // Adds the work done to the thread's statistics.
    ~MergePass() {
        MeshAlgorithmStats& stats = meshAlgorithmStats();
        stats.mergeDistanceTests += distanceTests;
        stats.mergeTableProbes += table.probes + fine.probes;
    }

    // Places the vertices, building the table from the kept ones before `from` first. Returns
    // `count`, or the first vertex of the block at which the pass of the next kind is to take
    // over.
    int run(znUtil::Progress& progress) {
        PassPlan plans[blockSize];
        const std::size_t spread = dense ? sparseSpread : 2;
        if (from > 0) {
            // A pass that takes over builds its table from the kept vertices so far, then sizes it
            // for the cells the vertices to come would add at the same rate, so that it seldom
            // grows.
            regrow(table.sizeFor(std::size_t(from) + blockSize, spread), from);
            const double share = double(count - from) / from;
            if (const std::size_t size = table.sizeFor(std::size_t(table.cells() * share), spread);
                size != table.size())
                regrow(size, from);
        }
        for (int first = from, last; first < count; first = last) {
            if constexpr (kind == PassKind::plain && Cells::canCrowd) {
                if (distanceTests - blockTests > crowdedBlock)
                    return first;
                blockTests = distanceTests;
            }
            if constexpr (splits)
                if (keptFine >= denseTakeover && 8 * keptFine > first)
                    return first;
            reportAtStep(progress, first);
            // Room for the whole block first, so that the table never grows under a half-placed
            // block, whose later vertices have no answer yet.
            if (const std::size_t size = table.sizeFor(blockSize, spread); size != table.size())
                regrow(size, first);
            last = first + std::min(count - first, blockSize);
            int fresh = 0;
            for (int i = first; i < last; ++i)
                fresh += look(i, plans[fresh]);
            for (int k = 0; k < fresh; ++k)
                place(plans[k]);
        }
        return count;
    }

private:
    // A vertex at a position new to the recent positions, with its cell.
    struct Plan {
        int vertex;
        std::uint64_t cellHash;
        Cell home;
        bool leavesCell;
    };
    // The same in a dense pass: the hashes of the cells the vertex reaches, or reached >
    // denseReach when they are to be found again.
    struct DensePlan {
        int vertex;
        int reached;
        std::uint64_t hashes[denseReach];
    };
    using PassPlan = std::conditional_t<dense, DensePlan, Plan>;

    static Cells finerOf(const Cells& c) {
        if constexpr (splits)
            return c.finer();
        else
            return c;
    }

    const float* at(int v) const { return xyz + static_cast<std::size_t>(v) * 3; }

    std::size_t findCell(const Cell& c, std::uint64_t h) {
        if constexpr (dense)
            return findAny(table, h);
        else
            return table.find(h, [&](int head) { return cells.cellOf(at(head)) == c; });
    }

    // The slot of the cell with hash h in a table whose cells are told apart by their hashes'
    // tags only: two cells whose tags agree there share a chain, which then holds more vertices
    // than either, and a search of either still meets every vertex of its cell. A table that
    // grows then files every vertex anew by its own cell.
    static std::size_t findAny(CellHeadTable& t, std::uint64_t h) {
        return t.find(h, [](int) { return true; });
    }

    // The first look at vertex i. A repeat of a recent position joins the first vertex seen
    // there, which has the same answer: any kept vertex added since lies after that answer. (That
    // vertex may itself be placed later in this block, as placing depends on earlier kept
    // vertices only.) Otherwise the position is new: it is remembered at once, and `plan` gets
    // its cell, whose table reads are started; returns true then. A vertex that is not finite is
    // kept, in no cell.
    bool look(int i, PassPlan& plan) {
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
        if constexpr (dense) {
            // The terms of the cells reached along each axis, then the hashes of their
            // combinations.
            Cell lo, hi;
            cells.reachedCells(p, lo, hi);
            std::uint64_t tx[3], ty[3], tz[3];
            const int nx = axisTerms(lo.x, hi.x, tx, AxisTerms::x);
            const int ny = axisTerms(lo.y, hi.y, ty, AxisTerms::y);
            const int nz = axisTerms(lo.z, hi.z, tz, AxisTerms::z);
            plan.reached = nx * ny * nz;
            if (plan.reached == 0 || plan.reached > denseReach) {
                plan.reached = denseReach + 1;
                return true;
            }
            int k = 0;
            for (int a = 0; a < nx; ++a)
                for (int b = 0; b < ny; ++b)
                    for (int c = 0; c < nz; ++c) {
                        const std::uint64_t h = AxisTerms::hash(tx[a] + ty[b] + tz[c]);
                        plan.hashes[k++] = h;
                        table.prefetch(h);
                    }
        } else {
            plan.home = cells.cellOf(p);
            plan.cellHash = hashCell(plan.home);
            table.prefetch(plan.cellHash);
            plan.leavesCell = cells.leavesCell(p, plan.home);
            if (plan.leavesCell)
                forOtherReachedCells(p, plan.home,
                                     [&](const Cell& c) { table.prefetch(hashCell(c)); });
        }
        return true;
    }

    // Writes the terms of the cells lo to hi along one axis to `terms` and returns how many they
    // are; 0 when they are more than three, which cells two tolerances wide never are.
    template <class Term>
    static int axisTerms(double lo, double hi, std::uint64_t* terms, Term term) {
        int n = 0;
        double c = lo;
        for (;; c = nextCell(c)) {
            terms[n++] = term(c);
            if (c >= hi || n == 3)
                break;
        }
        return c >= hi ? n : 0;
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
    template <class Point>
    void scanChain(int j, const Point& p, int& best) {
        int tests = 0;
        for (; j >= 0; j = chains.next(j)) {
            ++tests;
            if (j < best && squaredDistance(p, at(j)) <= tolerance2)
                best = j;
        }
        distanceTests += tests;
    }

    void place(const DensePlan& plan) {
        const int i = plan.vertex;
        const float* p = at(i);
        const DoublePoint pd(p);
        int best = count;
        if (plan.reached <= denseReach) {
            for (int k = 0; k < plan.reached; ++k)
                scanChain(table.headByTag(plan.hashes[k]), pd, best);
        } else {
            Cell lo, hi;
            cells.reachedCells(p, lo, hi);
            forEachCell(lo, hi, [&](const Cell& c) {
                scanChain(table.headByTag(AxisTerms::hash(c)), pd, best);
            });
        }
        if (best < count) {
            target[i] = best;
            return;
        }
        const std::uint64_t h = AxisTerms::hash(cells.cellOf(p));
        const std::size_t slot = findAny(table, h);
        chains.push(i, table.head(slot));
        table.setHead(slot, i, h);
    }

    void place(const Plan& plan) {
        const int i = plan.vertex;
        const float* p = at(i);

        const std::size_t slot = findCell(plan.home, plan.cellHash);
        const int head = table.head(slot);
        int best = count;
        const std::int64_t testsBefore = distanceTests;
        // Whether the home cell, or any cell the tolerance reaches, is split, so that the finer
        // grid is searched too. A split cell's chain is its sign alone.
        const bool homeSplit = splits && table.split(slot);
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
        bool fineReached = homeSplit;
        if (plan.leavesCell)
            forOtherReachedCells(p, plan.home, [&](const Cell& c) {
                const std::size_t s = findCell(c, hashCell(c));
                fineReached |= splits && table.split(s);
                scanChain(table.head(s), p, best);
            });
        if constexpr (splits)
            if (fineReached)
                scanFine(p, best);
        if (best < count) {
            target[i] = best;
            return;
        }
        // Kept: i joins its cell's chain, or the finer grid where the cell is split or now to be.
        if constexpr (splits) {
            const int homeChain = int(distanceTests - testsBefore);
            if (homeSplit | (homeChain >= crowdedChain)) {
                keepCrowded(slot, i, head, plan.cellHash, homeSplit ? 0 : homeChain);
                return;
            }
        }
        chains.push(i, head);
        table.setHead(slot, i, plan.cellHash);
    }

    // Lowers `best` to the lowest kept vertex of the finer grid within the tolerance of p.
    void scanFine(const float* p, int& best) {
        const DoublePoint pd(p);
        Cell lo, hi;
        fineCells.reachedCells(p, lo, hi);
        forEachCell(lo, hi,
                    [&](const Cell& c) { scanChain(fine.headByTag(hashCell(c)), pd, best); });
    }

    // Files kept vertex j in the chain of its cell of the finer grid.
    void fileFine(int j) {
        const std::uint64_t h = hashCell(fineCells.cellOf(at(j)));
        const std::size_t s = findAny(fine, h);
        chains.push(j, fine.head(s));
        fine.setHead(s, j, h);
    }

    // Files kept vertex j in the finer grid, after making room for `more` cells. A cell there
    // holds a few dozen kept vertices at most and the table doubles, so filing every vertex anew
    // as it grows stays linear.
    void keepFine(int j, int more) {
        if (const std::size_t size = fine.sizeFor(std::size_t(more), sparseSpread);
            size != fine.size())
            fine.regrowFrom(size, [&](int head) {
                for (int v = head; v >= 0;) {
                    const int next = chains.next(v);
                    fileFine(v);
                    v = next;
                }
            });
        fileFine(j);
    }

    // Keeps vertex i in the finer grid where its cell, in `slot`, is split (length 0); otherwise
    // splits the cell, whose chain from `head` holds `length` kept vertices: they move to the
    // finer grid, and i becomes the cell's sign. Each kept vertex moves at most once, so
    // splitting costs the pass linear time at most.
    void keepCrowded(std::size_t slot, int i, int head, std::uint64_t cellHash, int length) {
        if (length == 0) {
            keepFine(i, 1);
            ++keptFine;
            return;
        }
        for (int j = head, more = length; j >= 0; --more) {
            const int next = chains.next(j);
            keepFine(j, more);
            j = next;
        }
        keptFine += length;
        chains.push(i, -1);
        table.setHead(slot, i, cellHash);
        table.markSplit(slot);
        signs.push_back(i);
    }

    // Gives the table `size` slots and relinks the chains from the kept vertices before `end`,
    // in blocks whose table reads are started together. Split cells get their signs back first;
    // the kept vertices of such a cell stay where they are in the finer grid.
    void regrow(std::size_t size, int end) {
        table.reset(size);
        for (const int sign : signs) {
            const Cell c = cells.cellOf(at(sign));
            const std::uint64_t h = hashCell(c);
            const std::size_t s = findCell(c, h);
            table.setHead(s, sign, h);
            table.markSplit(s);
        }
        const bool anySplit = !signs.empty();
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
                k.cellHash = dense ? AxisTerms::hash(k.home) : hashCell(k.home);
                table.prefetch(k.cellHash);
            }
            for (int m = 0; m < n; ++m) {
                const Plan& k = kept[m];
                const std::size_t s = findCell(k.home, k.cellHash);
                // The sign and the kept vertices of a split cell are where they were.
                if (anySplit && table.split(s))
                    continue;
                chains.push(k.vertex, table.head(s));
                table.setHead(s, k.vertex, k.cellHash);
            }
        }
    }

    const float* xyz;
    int count, from;
    int* target;
    Cells cells;
    Cells fineCells; // the grid that split cells' kept vertices move to
    double tolerance2;
    KeptChains chains;
    RecentPositions recent;
    CellHeadTable table;
    CellHeadTable fine;     // the cells of fineCells that hold kept vertices
    std::vector<int> signs; // the sign of every split cell
    std::int64_t distanceTests = 0;
    std::int64_t blockTests = 0; // distanceTests before the block being placed
    std::int64_t keptFine = 0;   // kept vertices in split cells
};

// A plain pass with tolerance cells, handed over to a splitting pass and that to a dense pass
// where cells crowd. Each pass is gone before the next starts, so that only one grid is held at
// a time.
void runTolerancePass(const float* xyz, int count, float tolerance, int* target,
                      const ToleranceCells& cells, znUtil::Progress& progress) {
    using Splitting = MergePass<ToleranceCells, PassKind::splitting>;
    using Dense = MergePass<ToleranceCells, PassKind::dense>;
    int done = MergePass<ToleranceCells>(xyz, count, tolerance, target, cells).run(progress);
    if (done < count)
        done = Splitting(xyz, count, tolerance, target, cells, done).run(progress);
    if (done < count)
        Dense(xyz, count, tolerance, target, cells.finer(), done).run(progress);
}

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
    runTolerancePass(xyz, count, tolerance, target, cells, progress);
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
        runTolerancePass(xyz, count, tolerance, target, cells, progress);
    }
}

} // namespace znGeom::detail
