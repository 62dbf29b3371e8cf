#include "EdgeCensus.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace stlio::detail {

namespace {

// One use of an edge, filed under its lower vertex, is the corner the edge starts at in the
// triangle list: 3t + k for the edge of triangle t from corner k to the next. Its upper vertex,
// its direction and its triangle are read back from the corners (near each other for the uses
// of one vertex), so that a use takes 4 bytes, not the 8 of the upper vertex and the triangle:
// the census takes less fresh memory, and `stlio --json` less time, its system time above all.
struct EdgeUse {
    std::uint32_t upper;
    std::uint32_t forward; // 1 when the triangle runs the edge lower to upper
    std::uint32_t triangle;
};

template <typename Offset>
EdgeUse edgeUseAt(const int* corners, Offset slot) noexcept {
    const Offset triangle = slot / 3;
    const Offset next = slot % 3 == 2 ? slot - 2 : slot + 1;
    const auto from = static_cast<std::uint32_t>(corners[slot]);
    const auto to = static_cast<std::uint32_t>(corners[next]);
    const auto t = static_cast<std::uint32_t>(triangle);
    return from < to ? EdgeUse{to, 1, t} : EdgeUse{from, 0, t};
}

// One edge of the lower vertex being grouped.
struct EdgeGroup {
    std::uint32_t upper;
    std::uint32_t triangle; // its first use
    std::uint32_t uses;
    std::uint32_t forward; // uses that run it lower to upper
};

// The edge census and the shells from the edge uses filed by lower vertex. Each vertex's uses
// (six on average) are grouped by their upper vertex: a short bucket by a scan of the edges
// found so far, a long one (a fan's hub) through tables indexed by vertex, so that the work
// stays linear. Every group's triangles are joined into one shell.
template <typename Offset>
class EdgeGrouper {
public:
    // A bucket this long or shorter is scanned.
    static constexpr Offset shortBucket = 16;

    EdgeGrouper(const int* corners, std::uint32_t* parent, EdgeCensus& census,
                std::vector<OddEdge>& odd, std::size_t& unions)
        : corners(corners), sets{parent}, census(census), odd(odd), unions(unions) {}

    ~EdgeGrouper() {
        unions = sets.unions;
        census.edges += soundEdges;
        census.manifoldEdges += soundEdges;
    }

    // The uses of the edges whose lower vertex is `lowerVertex`.
    void group(const Offset* uses, Offset count, std::uint32_t lowerVertex) {
        lower = lowerVertex;
        if (count <= shortBucket)
            groupShort(uses, count);
        else
            groupLong(uses, count);
    }

private:
    void groupShort(const Offset* uses, Offset count) {
        EdgeGroup groups[shortBucket + 1];
        std::uint32_t found = 0;
        std::uint32_t odd = 0;
        for (Offset u = 0; u < count; ++u) {
            const auto [upper, forward, t] = edgeUseAt(corners, uses[u]);
            groups[found].upper = upper; // the scan's sentinel: no bound to test
            std::uint32_t g = 0;
            while (groups[g].upper != upper)
                ++g;
            if (g == found) {
                groups[found++] = {upper, t, 1, forward};
                continue;
            }
            // Sound so far: this is the edge's second use, and it runs the other way.
            odd |= (groups[g].uses - 1) | (groups[g].forward ^ forward ^ 1);
            ++groups[g].uses;
            groups[g].forward += forward;
            sets.join(groups[g].triangle, t);
        }
        // No edge had a third use, so with twice as many uses as edges each has two. This
        // check spares the usual bucket a pass over its edges; with the join that points both
        // triangles at the root and the single shell left unnumbered, it makes the analysis
        // faster.
        if (odd == 0 && count == 2 * found)
            soundEdges += found;
        else
            finish(groups, found);
    }

    // An open-addressing table of the bucket's edges by upper vertex, at most half full.
    void groupLong(const Offset* uses, Offset count) {
        std::size_t size = 2 * shortBucket;
        while (size < 2 * static_cast<std::size_t>(count))
            size *= 2;
        slots.assign(size, noParent);
        longGroups.clear();
        const std::size_t mask = size - 1;
        for (Offset u = 0; u < count; ++u) {
            const auto [upper, forward, t] = edgeUseAt(corners, uses[u]);
            std::size_t at = (upper * 0x9E3779B1u) & mask; // Fibonacci hashing spreads runs
            while (slots[at] != noParent && longGroups[slots[at]].upper != upper)
                at = (at + 1) & mask;
            if (slots[at] == noParent) {
                slots[at] = static_cast<std::uint32_t>(longGroups.size());
                longGroups.push_back({upper, t, 1, forward});
                continue;
            }
            EdgeGroup& group = longGroups[slots[at]];
            ++group.uses;
            group.forward += forward;
            sets.join(group.triangle, t);
        }
        finish(longGroups.data(), longGroups.size());
    }

    void finish(const EdgeGroup* groups, std::size_t count) {
        for (std::size_t g = 0; g < count; ++g) {
            if (groups[g].uses == 2 && groups[g].forward == 1) {
                ++soundEdges;
                continue;
            }
            countEdge(census, groups[g].uses, groups[g].forward);
            odd.push_back(
                {lower, groups[g].upper, groups[g].triangle, groups[g].uses, groups[g].forward});
        }
    }

    const int* corners;
    TriangleSets sets;
    EdgeCensus& census;
    std::vector<OddEdge>& odd;
    std::size_t& unions;
    long long soundEdges = 0;
    std::uint32_t lower = 0;          // of the edges being grouped
    std::vector<std::uint32_t> slots; // into longGroups
    std::vector<EdgeGroup> longGroups;
};

// The kept triangles' edge uses filed by lower vertex, a counting sort: on entry start[v + 2]
// holds vertex v's count, and after the prefix sums start[v + 1] is where its uses begin;
// filing moves that on to where they end, so that vertex v's uses are start[v] to start[v + 1].
// Then each vertex's uses are grouped into edges.
template <typename Offset>
void censusAndShells(const int* corners, std::size_t numTriangles, std::size_t numVertices,
                     Offset* start, std::uint32_t* parent, EdgeCensus& census,
                     std::vector<OddEdge>& odd, std::size_t& unions) {
    for (std::size_t v = 2; v < numVertices + 2; ++v)
        start[v] += start[v - 1];
    // Every entry is written before it is read: no need to clear them.
    const std::unique_ptr<Offset[]> filed(new Offset[start[numVertices + 1]]);
    Offset* uses = filed.get();
    Offset* next = start + 1;
    for (std::size_t t = 0; t < numTriangles; ++t) {
        if (parent[t] == noParent)
            continue;
        const int* tri = corners + 3 * t;
        const auto first = static_cast<Offset>(3 * t);
        uses[next[std::min(tri[0], tri[1])]++] = first;
        uses[next[std::min(tri[1], tri[2])]++] = first + 1;
        uses[next[std::min(tri[2], tri[0])]++] = first + 2;
    }
    EdgeGrouper<Offset> grouper(corners, parent, census, odd, unions);
    for (std::size_t lo = 0; lo < numVertices; ++lo)
        if (start[lo + 1] > start[lo])
            grouper.group(uses + start[lo], start[lo + 1] - start[lo],
                          static_cast<std::uint32_t>(lo));
}

// Each kept triangle's edge uses counted by lower vertex into start[v + 2] (zeroed on entry).
template <typename Offset>
void countUses(const int* corners, std::size_t numTriangles, const std::uint32_t* parent,
               Offset* start) {
    for (std::size_t t = 0; t < numTriangles; ++t) {
        if (parent[t] == noParent)
            continue;
        const int* tri = corners + 3 * t;
        ++start[std::min(tri[0], tri[1]) + 2];
        ++start[std::min(tri[1], tri[2]) + 2];
        ++start[std::min(tri[2], tri[0]) + 2];
    }
}

template <typename Offset>
void sortWith(const int* corners, std::size_t numTriangles, std::size_t numVertices,
              std::uint32_t* parent, EdgeCensus& census, std::vector<OddEdge>& odd,
              std::size_t& unions) {
    std::vector<Offset> start(numVertices + 2);
    countUses(corners, numTriangles, parent, start.data());
    censusAndShells(corners, numTriangles, numVertices, start.data(), parent, census, odd, unions);
}

} // namespace

void countEdges(const int* corners, std::size_t numTriangles, std::size_t numVertices,
                std::uint32_t* parent, EdgeCensus& census, std::vector<OddEdge>& odd,
                std::size_t& unions) {
    // Offsets into three uses per triangle: 32 bits hold them below 1.4 billion triangles.
    if (3 * static_cast<unsigned long long>(numTriangles) <=
        std::numeric_limits<std::uint32_t>::max())
        sortWith<std::uint32_t>(corners, numTriangles, numVertices, parent, census, odd, unions);
    else
        sortWith<std::uint64_t>(corners, numTriangles, numVertices, parent, census, odd, unions);
}

} // namespace stlio::detail
