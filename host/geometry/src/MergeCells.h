#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

// The library's own, hidden: libGeometryAlg exports the host contract and the stand-in's
// extension only.
#pragma GCC visibility push(hidden)

// How vertex merging maps positions to grid cells. Cell coordinates are whole numbers held in
// doubles: any finite float scaled by the inverse cell size stays far inside the double range, so
// no float-to-int conversion can overflow, however small the tolerance or large the coordinates.
namespace znGeom::detail {

struct Cell {
    double x, y, z;
    bool operator==(const Cell&) const = default;
};

inline bool isFinite(const float* p) {
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

// The one distance test of merging: squared distance in double against the squared tolerance.
inline double squaredDistance(const float* p, const float* q) {
    const double dx = double(p[0]) - double(q[0]);
    const double dy = double(p[1]) - double(q[1]);
    const double dz = double(p[2]) - double(q[2]);
    return dx * dx + dy * dy + dz * dz;
}

// A point taken to doubles once, to be compared with many: squaredDistance() of it and q does
// the same operations in the same order as that of its floats and q.
struct DoublePoint {
    double x, y, z;
    explicit DoublePoint(const float* p) : x(p[0]), y(p[1]), z(p[2]) {}
};

inline double squaredDistance(const DoublePoint& p, const float* q) {
    const double dx = p.x - double(q[0]);
    const double dy = p.y - double(q[1]);
    const double dz = p.z - double(q[2]);
    return dx * dx + dy * dy + dz * dz;
}

inline bool samePosition(const float* p, const float* q) {
    return p[0] == q[0] && p[1] == q[1] && p[2] == q[2];
}

// The whole number at or below q, never -0.0, so that equal cells hash alike. GCC expands
// std::floor inline without a branch; the rounding by hand that stood here, with a branch per
// axis, made the merge slower.
inline double wholeCell(double q) {
    return std::floor(q) + 0.0;
}

// The cell after c; past 2^53 consecutive doubles are further apart than 1.
inline double nextCell(double c) {
    const double n = c + 1.0;
    return n != c ? n : std::nextafter(c, HUGE_VAL);
}

// Both halves of the 128-bit product: every input bit reaches the low bits, which matters
// because whole numbers held in doubles have all-zero low bits.
inline std::uint64_t foldedProduct(std::uint64_t a, std::uint64_t b) {
    const unsigned __int128 r = static_cast<unsigned __int128>(a) * b;
    return static_cast<std::uint64_t>(r) ^ static_cast<std::uint64_t>(r >> 64);
}

inline std::uint64_t hashCell(const Cell& c) {
    // + 0.0 turns -0.0 into 0.0 so that both hash alike.
    const std::uint64_t x = std::bit_cast<std::uint64_t>(c.x + 0.0);
    const std::uint64_t y = std::bit_cast<std::uint64_t>(c.y + 0.0);
    const std::uint64_t z = std::bit_cast<std::uint64_t>(c.z + 0.0);
    const std::uint64_t h = foldedProduct(x ^ 0x9E3779B97F4A7C15ull, y ^ 0xC2B2AE3D27D4EB4Full);
    return foldedProduct(h ^ z, 0x165667B19E3779F9ull);
}

// A cell's hash made of one term per axis, for a table whose vertices look up the eight cells
// around them: neighbouring cells share terms, so each hash past the first few costs two
// additions. Each term is mixed on its own, as whole numbers held in doubles that differ by
// a little differ in a few high bits only, where a product with a constant would keep too few.
struct AxisTerms {
    static std::uint64_t x(double c) { return term(c, 0x9E3779B97F4A7C15ull); }
    static std::uint64_t y(double c) { return term(c, 0xC2B2AE3D27D4EB4Full); }
    static std::uint64_t z(double c) { return term(c, 0x165667B19E3779F9ull); }
    // The hash of the cell whose terms add up to `sum`: each term is mixed already.
    static std::uint64_t hash(std::uint64_t sum) { return sum; }
    static std::uint64_t hash(const Cell& c) { return hash(x(c.x) + y(c.y) + z(c.z)); }

private:
    // + 0.0 turns -0.0 into 0.0, as in hashCell().
    static std::uint64_t term(double c, std::uint64_t key) {
        return foldedProduct(std::bit_cast<std::uint64_t>(c + 0.0) ^ key, 0xFF51AFD7ED558CCDull);
    }
};

// The bits of a position, for the cache of recent positions: equal bits mean an equal position.
// (-0.0 and 0.0 differ here; such pairs take the slower way through the grid, which treats them
// as equal.) Plain integer work, as the cache is asked for every vertex.
struct PositionBits {
    std::uint64_t xy;
    std::uint32_t z;
    explicit PositionBits(const float* p) {
        std::memcpy(&xy, p, sizeof xy);
        std::memcpy(&z, p + 2, sizeof z);
    }
    bool equals(const PositionBits& o) const { return (xy == o.xy) & (z == o.z); }
    // No coordinate has the all-ones exponent of infinities and NaNs.
    bool finite() const {
        return ((xy & 0x7F800000u) != 0x7F800000u) &
               ((xy & 0x7F80000000000000ull) != 0x7F80000000000000ull) &
               ((z & 0x7F800000u) != 0x7F800000u);
    }
    std::uint32_t hash() const {
        return static_cast<std::uint32_t>(
            foldedProduct(xy ^ 0x9E3779B97F4A7C15ull, z ^ 0xC2B2AE3D27D4EB4Full));
    }
};

// Visits the cells lo to hi along each axis.
template <class Visit>
void forEachCell(const Cell& lo, const Cell& hi, Visit visit) {
    for (double x = lo.x;; x = nextCell(x)) {
        for (double y = lo.y;; y = nextCell(y)) {
            for (double z = lo.z;; z = nextCell(z)) {
                visit(Cell{x, y, z});
                if (z >= hi.z)
                    break;
            }
            if (y >= hi.y)
                break;
        }
        if (x >= hi.x)
            break;
    }
}

// Tolerance 0: a cell is one exact position, and only equal positions share one. A cell then
// holds one kept vertex, so it never crowds.
struct ExactCells {
    static constexpr bool canCrowd = false;
    Cell cellOf(const float* p) const { return {p[0] + 0.0, p[1] + 0.0, p[2] + 0.0}; }
    bool leavesCell(const float*, const Cell&) const { return false; }
    void reachedCells(const float* p, Cell& lo, Cell& hi) const { lo = hi = cellOf(p); }
};

// Positive tolerance: cubes between 4 and 64 tolerances wide, a quarter of the mesh's usual
// edge where that fits. The tolerance ball around a point then mostly lies in the point's own
// cell, while a cell holds only a few kept vertices (they lie more than a tolerance apart, and
// usually an edge apart). Which size is chosen changes the speed only, never the result.
//
// Kept vertices lie more than a tolerance apart, yet a cell 64 tolerances wide has room for some
// hundred thousand of them; where a cell fills up, its kept vertices move to the cells of finer()
// (MergeTargets.cpp).
struct ToleranceCells {
    static constexpr bool canCrowd = true;

    ToleranceCells(float tolerance, double edgeLength) {
        // Widened a little so that rounding in the distance test cannot accept a point the cell
        // range missed; capped because finite floats are never more than 1e39 apart.
        reach = std::min(double(tolerance) * (1.0 + 1e-12), 1e300);
        const double size = edgeLength / 4;
        inverseSize = 1.0 / (size > 4 * reach ? std::min(size, 64 * reach) : 4 * reach);
    }

    Cell cellOf(const float* p) const {
        return {wholeCell(p[0] * inverseSize + offset), wholeCell(p[1] * inverseSize + offset),
                wholeCell(p[2] * inverseSize + offset)};
    }

    // Points within the tolerance of p lie in the cells reachedCells() gives, lo to hi along each
    // axis: rounding is monotonic, so this holds exactly.
    void reachedCells(const float* p, Cell& lo, Cell& hi) const {
        lo = {wholeCell((p[0] - reach) * inverseSize + offset),
              wholeCell((p[1] - reach) * inverseSize + offset),
              wholeCell((p[2] - reach) * inverseSize + offset)};
        hi = {wholeCell((p[0] + reach) * inverseSize + offset),
              wholeCell((p[1] + reach) * inverseSize + offset),
              wholeCell((p[2] + reach) * inverseSize + offset)};
    }

    // False when reachedCells() would give p's own cell `home` only: the same floors, tested
    // without taking them. (Where home + 1 rounds, the answer may be a needless true.)
    bool leavesCell(const float* p, const Cell& home) const {
        // Non-short-circuit on purpose: three cheap tests beat a branch per axis.
        const int stays =
            int(staysIn(p[0], home.x)) & int(staysIn(p[1], home.y)) & int(staysIn(p[2], home.z));
        return stays == 0;
    }

    // The same grid with cells two tolerances wide: the tolerance ball around a point reaches
    // eight of them, which hold a few kept vertices each however densely they lie.
    ToleranceCells finer() const {
        ToleranceCells fine = *this;
        fine.inverseSize = 1.0 / (2 * reach);
        return fine;
    }

    double reach;
    double inverseSize;

    // Where the grid's lines fall, in cells. Round coordinates, the usual case (a face at z = 0,
    // points on a whole-number grid, values with a few decimals), then lie well inside their
    // cells instead of on their edges, where every look-up would also search the cells on the
    // other side, which made a whole-number grid's import far slower with lines at whole cells.
    // Edges fall at 85/128 of a cell, far from halves, quarters and eighths; a short binary
    // fraction, so that an edge is a float.
    static constexpr double offset = 43.0 / 128;

private:
    // 1 when both ends of the ball along this axis fall in `cell`; an int, to be combined
    // without branches.
    int staysIn(double x, double cell) const {
        return int((x - reach) * inverseSize + offset >= cell) &
               int((x + reach) * inverseSize + offset < cell + 1.0);
    }
};

} // namespace znGeom::detail
#pragma GCC visibility pop
