#include <znGeom/CompactMesh.h>
#include <znGeom/MeshAdjTris.h>
#include <znGeom/MeshAlgorithms.h>
#include <znGeom/StandInExtension.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <unordered_set>
#include <utility>
#include <vector>

#include "MeshPass.h"

namespace znGeom {

namespace {

// A triangle seen from its lowest vertex: the other two, sorted, and its index.
struct Rest {
    int mid, high, triangle;
};

// Rows with more candidates than this are grouped through a hash table rather than compared
// pairwise.
constexpr std::size_t pairwiseLimit = 8;

// True when the table's rows can be walked without leaving its arrays or the mesh's triangles.
// The entries themselves are checked as they are read.
bool fitsMesh(const MeshAdjTris& table, const CompactMesh& mesh) {
    const MeshAdjTris::Ints& offsets = table.offsets;
    const auto numVertices = static_cast<std::size_t>(mesh.getNumVertices());
    if (table.numTriangles != mesh.getNumTriangles() || offsets.size() != numVertices + 1 ||
        offsets[0] != 0 || static_cast<std::size_t>(offsets[numVertices]) != table.triangles.size())
        return false;
    for (std::size_t v = 0; v < numVertices; ++v)
        if (offsets[v + 1] < offsets[v])
            return false;
    return true;
}

// Adds the later of every pair of candidates with the same other two vertices to `duplicate`
// (a triangle may be added more than once). Adds the comparisons made to `probes`.
void markRepeats(const std::vector<Rest>& rests, std::vector<int>& duplicate,
                 std::int64_t& probes) {
    const std::size_t n = rests.size();
    if (n <= pairwiseLimit) {
        probes += std::int64_t(n * (n - 1) / 2);
        for (std::size_t i = 1; i < n; ++i)
            for (std::size_t j = 0; j < i; ++j)
                if (rests[i].mid == rests[j].mid && rests[i].high == rests[j].high &&
                    rests[i].triangle != rests[j].triangle)
                    duplicate.push_back(std::max(rests[i].triangle, rests[j].triangle));
        return;
    }
    // A vertex shared by very many triangles: a table of the other two vertices takes each
    // candidate to its group in a probe or two, so that the work stays proportional to the row
    // (sorting the row, the way before, costs a logarithm more). The first pass keeps each
    // group's lowest triangle, the second adds the others.
    const std::size_t size = std::bit_ceil(2 * n);
    const int shift = 64 - std::countr_zero(size);
    std::vector<int> lowest(size, -1); // a candidate of the group with the lowest triangle
    const auto groupOf = [&](const Rest& r) {
        const std::uint64_t key = std::uint64_t(unsigned(r.mid)) << 32 | unsigned(r.high);
        // The product's high bits, which every bit of the key reaches.
        std::size_t s = std::size_t((key * 0x9E3779B97F4A7C15ull) >> shift);
        for (;; s = (s + 1) & (size - 1)) {
            ++probes;
            const int k = lowest[s];
            if (k < 0 ||
                (rests[std::size_t(k)].mid == r.mid && rests[std::size_t(k)].high == r.high))
                return s;
        }
    };
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t s = groupOf(rests[i]);
        if (lowest[s] < 0 || rests[i].triangle < rests[std::size_t(lowest[s])].triangle)
            lowest[s] = int(i);
    }
    for (const Rest& r : rests)
        if (const int k = lowest[groupOf(r)]; r.triangle != rests[std::size_t(k)].triangle)
            duplicate.push_back(r.triangle);
}

// A triangle's corners in increasing order: two triangles repeat each other when these agree.
struct Sorted {
    int low, mid, high;
    bool operator==(const Sorted&) const = default;
};

Sorted sortedCorners(const int* c) {
    const int a = c[0], b = c[1], d = c[2];
    return {std::min(a, std::min(b, d)), std::max(std::min(a, b), std::min(std::max(a, b), d)),
            std::max(a, std::max(b, d))};
}

// Rows longer than this are grouped once as a whole rather than searched for each triangle.
constexpr int rowSearchLimit = 32;

// Adds to `duplicate` the later of every pair of candidates of row v: the triangles listed there
// whose lowest vertex is v and whose other two agree. Out of line, as long rows are few: inlined,
// it takes registers from the loop over the triangles.
[[gnu::noinline]] void markRowRepeats(const MeshAdjTris& table, int v, const int* triangles,
                                      int numTriangles, std::vector<int>& duplicate,
                                      std::int64_t& probes) {
    // The corners are only compared, never used to reach memory, so they need no range check.
    std::vector<Rest> rests;
    probes += table.end(v) - table.begin(v);
    for (const int* it = table.begin(v); it != table.end(v); ++it) {
        const int t = *it;
        if (static_cast<unsigned>(t) >= static_cast<unsigned>(numTriangles))
            continue;
        const Sorted s = sortedCorners(detail::cornersOf(triangles, t));
        if (s.low == v)
            rests.push_back({s.mid, s.high, t});
    }
    if (rests.size() > 1)
        markRepeats(rests, duplicate, probes);
}

// True when row v lists triangle t and an earlier triangle with the same corners `s`.
bool rowRepeats(const MeshAdjTris& table, int v, int t, const Sorted& s, const int* triangles,
                std::int64_t& probes) {
    bool listed = false, repeated = false;
    probes += table.end(v) - table.begin(v);
    for (const int* it = table.begin(v); it != table.end(v); ++it) {
        const int e = *it;
        if (e == t) {
            listed = true;
        } else if (static_cast<unsigned>(e) < static_cast<unsigned>(t)) {
            ++probes;
            repeated |= sortedCorners(detail::cornersOf(triangles, e)) == s;
        }
    }
    return listed && repeated;
}

// The triangle that first used each of the most recently introduced vertices: an earlier triangle
// with all the corners of a later one uses its highest corner, so lies at or after that first use.
class RecentFirstUses {
public:
    static constexpr long long size = 64;
    // A triangle is compared with at most this many before it; further back, the table decides.
    static constexpr int searchLimit = 16;

    // Records that triangle t raises the highest vertex used so far from `highest` to s.high.
    void introduce(long long highest, const Sorted& s, int t) {
        // Most triangles that bring a vertex in bring the next one only: the short way for them
        // makes the removal a little faster.
        if (s.high == highest + 1) {
            first_[s.high & (size - 1)] = t;
            return;
        }
        for (long long w = std::max(highest + 1, s.high - size + 1); w <= s.high; ++w)
            first_[w & (size - 1)] = w == s.low || w == s.mid || w == s.high ? t : -1;
    }
    // The first triangle that used vertex w, or -1 when it is not known; highest is the highest
    // vertex used so far and not below w.
    int firstUse(int w, long long highest) const {
        return w > highest - size ? first_[w & (size - 1)] : -1;
    }

private:
    int first_[size];
};

void removeWithTable(CompactMesh& mesh, const MeshAdjTris& table) {
    const auto numVertices = static_cast<unsigned>(mesh.getNumVertices());
    const int numTriangles = mesh.getNumTriangles();
    int* triangles = mesh.getTrianglesRaw();

    // The duplicates found, rather than a flag per triangle: most meshes have none, and then
    // the triangles are neither scanned again nor moved.
    std::vector<int> duplicate;
    std::unordered_set<int> markedRows; // long rows already marked as a whole
    std::int64_t probes = 0;
    // A triangle repeats an earlier one when the row of its lowest vertex lists both. Most
    // triangles are cleared without the table: one that uses a vertex no earlier triangle used
    // repeats none, and one whose highest vertex came in a few triangles earlier is compared with
    // those few only, which is faster than reading every triangle's row.
    long long highest = std::numeric_limits<long long>::min();
    RecentFirstUses recent;
    for (int t = 0; t < numTriangles; ++t) {
        const Sorted s = sortedCorners(detail::cornersOf(triangles, t));
        if (s.high > highest) {
            recent.introduce(highest, s, t);
            highest = s.high;
            continue;
        }
        const int first = recent.firstUse(s.high, highest);
        if (first >= 0 && t - first <= RecentFirstUses::searchLimit) {
            bool same = false;
            for (int e = first; e < t && !same; ++e, ++probes)
                same = sortedCorners(detail::cornersOf(triangles, e)) == s;
            if (!same)
                continue;
        }
        const int v = s.low;
        if (static_cast<unsigned>(v) >= numVertices)
            continue;
        if (table.degree(v) <= rowSearchLimit) {
            if (rowRepeats(table, v, t, s, triangles, probes))
                duplicate.push_back(t);
        } else if (markedRows.insert(v).second) {
            markRowRepeats(table, v, triangles, numTriangles, duplicate, probes);
        }
    }

    // Each duplicate once and in order: sorted where they are few, through a flag per triangle
    // where they are many, so that this too stays proportional to the mesh.
    if (duplicate.size() > std::size_t(numTriangles) / 64) {
        std::vector<bool> flagged(std::size_t(numTriangles), false);
        for (const int t : duplicate)
            flagged[std::size_t(t)] = true;
        duplicate.clear();
        for (int t = 0; t < numTriangles; ++t)
            if (flagged[std::size_t(t)])
                duplicate.push_back(t);
    } else {
        std::sort(duplicate.begin(), duplicate.end());
        duplicate.erase(std::unique(duplicate.begin(), duplicate.end()), duplicate.end());
    }
    // The triangles before the first duplicate stay where they are.
    int kept = duplicate.empty() ? numTriangles : duplicate.front();
    for (std::size_t d = 0; d < duplicate.size(); ++d) {
        const int end = d + 1 < duplicate.size() ? duplicate[d + 1] : numTriangles;
        for (int t = duplicate[d] + 1; t < end; ++t, ++kept)
            std::copy_n(detail::cornersOf(triangles, t), 3, detail::cornersOf(triangles, kept));
    }
    mesh.resizeTriangleArray(kept);
    MeshAlgorithmStats& stats = meshAlgorithmStats();
    stats.duplicatesRemoved += numTriangles - kept;
    stats.duplicateProbes += probes;
}

} // namespace

// The table comes built in full: a caller of meshAdjTris gets a complete table, and a table that
// fits the mesh decides what is compared. A table built here only once a triangle needs it would
// save nothing on a merged closed mesh: a few triangles need it, the first of them early, so the
// whole table is built anyway and the import takes as long. Even leaving out the table and the
// triangles that need it, which no correct removal can, would make the import only modestly
// faster, so the few are left to the table.
void meshRemoveDuplicateTris(CompactMesh& mesh, const MeshAdjTris& table) {
    if (fitsMesh(table, mesh)) {
        removeWithTable(mesh, table);
        return;
    }
    // A table of another mesh cannot be walked safely: use one of this mesh instead.
    MeshAdjTris own;
    meshAdjTris(mesh, own);
    removeWithTable(mesh, own);
}

} // namespace znGeom
