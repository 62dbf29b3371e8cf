#include "EdgeCensusStream.h"

#include <algorithm>

namespace stlio::detail {

namespace {

// The edge census and the shells in one pass over the triangles, in index order, with only the
// edges still open in memory. Each edge is kept under whichever of its ends is last used the
// earlier, so that it is complete when that vertex has seen its last triangle, and it is then
// counted and its room reused. In a mesh whose triangles lie near each other in the list, as
// exporters write them, the open edges are few and stay in the cache: no array of all edge uses
// is written and read back (1M-triangle sphere, stlio_tool_bench: 26.7 ms against 30.4 ms for
// the counting sort, best of 14 alternating rounds, median ratio 1.09; 22 MB less fresh memory).
class StreamingCensus {
public:
    // An edge kept this long under one vertex is searched too slowly, and this many open
    // edges no longer stay in the cache (with the triangles in random order, the 1M sphere
    // takes 18 times as long): the pass gives up.
    static constexpr int kLongestSearch = 32;
    static constexpr std::uint32_t kMostOpen = 1 << 16;

    StreamingCensus(const std::uint32_t* lastUse, std::uint32_t* head, std::uint32_t* parent,
                    EdgeCensus& census, std::vector<OddEdge>& odd)
        : lastUse_(lastUse), head_(head), sets_{parent}, census_(census), odd_(odd) {
        pool_.resize(1); // record 0 stands for none
    }

    // False when an edge search ran too long; the census is then incomplete.
    bool run(const int* corners, std::size_t numTriangles) {
        for (std::size_t t = 0; t < numTriangles; ++t) {
            if (sets_.parent[t] == kNone)
                continue;
            const auto* tri = reinterpret_cast<const std::uint32_t*>(corners + 3 * t);
            const auto triangle = static_cast<std::uint32_t>(t);
            const std::uint32_t a = tri[0], b = tri[1], c = tri[2];
            const std::uint32_t lastA = lastUse_[a], lastB = lastUse_[b], lastC = lastUse_[c];
            if (!use(a, lastA, b, lastB, triangle) || !use(b, lastB, c, lastC, triangle) ||
                !use(c, lastC, a, lastA, triangle))
                return false;
            // A vertex whose last triangle this is closes the edges kept under it.
            if (lastA == triangle + 1)
                close(a);
            if (lastB == triangle + 1)
                close(b);
            if (lastC == triangle + 1)
                close(c);
        }
        census_.edges += soundEdges_;
        census_.manifoldEdges += soundEdges_;
        return true;
    }

    std::size_t unions() const noexcept { return sets_.unions; }

private:
    struct OpenEdge {
        std::uint32_t other;    // the end it is not kept under
        std::uint32_t triangle; // its first use
        std::uint32_t uses;
        std::uint32_t forward; // uses that run it lower to upper
        std::uint32_t next;    // the next edge kept under the same vertex
    };

    // One use of the edge from -> to, with the last uses of its ends.
    bool use(std::uint32_t from, std::uint32_t lastFrom, std::uint32_t to, std::uint32_t lastTo,
             std::uint32_t triangle) {
        const std::uint32_t forward = from < to ? 1 : 0;
        // Kept under the end last used the earlier; the lower on a tie.
        const bool underFrom = lastFrom < lastTo || (lastFrom == lastTo && from < to);
        const std::uint32_t at = underFrom ? from : to;
        const std::uint32_t other = underFrom ? to : from;
        int searched = 0;
        for (std::uint32_t e = head_[at]; e != 0; e = pool_[e].next) {
            OpenEdge& edge = pool_[e];
            if (edge.other == other) {
                ++edge.uses;
                edge.forward += forward;
                sets_.join(edge.triangle, triangle);
                return true;
            }
            if (++searched == kLongestSearch)
                return false;
        }
        std::uint32_t e = free_;
        if (e != 0) {
            free_ = pool_[e].next;
        } else {
            if (pool_.size() > kMostOpen)
                return false;
            e = static_cast<std::uint32_t>(pool_.size());
            pool_.emplace_back();
        }
        pool_[e] = {other, triangle, 1, forward, head_[at]};
        head_[at] = e;
        return true;
    }

    void close(std::uint32_t vertex) {
        const std::uint32_t first = head_[vertex];
        if (first == 0)
            return;
        head_[vertex] = 0;
        std::uint32_t e = first;
        for (;;) {
            const OpenEdge& edge = pool_[e];
            if (edge.uses == 2 && edge.forward == 1) {
                ++soundEdges_;
            } else {
                countEdge(census_, edge.uses, edge.forward);
                odd_.push_back({edge.triangle, edge.uses, edge.forward});
            }
            if (edge.next == 0)
                break;
            e = edge.next;
        }
        // The closed list goes onto the free one whole.
        pool_[e].next = free_;
        free_ = first;
    }

    const std::uint32_t* lastUse_;
    std::uint32_t* head_;
    TriangleSets sets_;
    EdgeCensus& census_;
    std::vector<OddEdge>& odd_;
    std::vector<OpenEdge> pool_;
    std::uint32_t free_ = 0;
    long long soundEdges_ = 0;
};

} // namespace

bool streamEdgeCensus(const int* corners, std::size_t numTriangles, const std::uint32_t* lastUse,
                      std::uint32_t* head, std::uint32_t* parent, EdgeCensus& census,
                      std::vector<OddEdge>& odd, std::size_t& unions) {
    StreamingCensus stream(lastUse, head, parent, census, odd);
    if (!stream.run(corners, numTriangles))
        return false;
    unions = stream.unions();
    return true;
}

} // namespace stlio::detail
