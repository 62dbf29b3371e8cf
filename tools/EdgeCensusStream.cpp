#include "EdgeCensusStream.h"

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
    // Past this many edges under one vertex (a fan's hub: a pole, a cap's centre) they are
    // found through a table of the vertex's own instead of a search of its list.
    static constexpr int kLongestSearch = 16;
    // This many open edges no longer stay in the cache (with the triangles in random order,
    // the 1M sphere would take 18 times as long): the pass gives up.
    static constexpr std::uint32_t kMostOpen = 1 << 16;

    StreamingCensus(const std::uint32_t* lastUse, std::uint32_t* head, std::uint32_t* parent,
                    EdgeCensus& census, std::vector<OddEdge>& odd)
        : lastUse_(lastUse), head_(head), sets_{parent}, census_(census), odd_(odd) {
        pool_.resize(1); // record 0 stands for none
    }

    // False when too many edges were open at once; the census is then incomplete.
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

    // The edges of a vertex with many: linked as under any vertex, and found by their other
    // end in an open-addressing table at most half full.
    struct Hub {
        std::uint32_t first = 0;
        std::uint32_t count = 0;
        std::vector<std::uint32_t> slots; // edges, 0 where empty
    };

    // A vertex's head is its first edge, or this bit and its hub.
    static constexpr std::uint32_t kHubBit = std::uint32_t{1} << 31;

    // One use of the edge from -> to, with the last uses of its ends.
    [[gnu::always_inline]] bool use(std::uint32_t from, std::uint32_t lastFrom, std::uint32_t to,
                                    std::uint32_t lastTo, std::uint32_t triangle) {
        const std::uint32_t forward = from < to ? 1 : 0;
        // Kept under the end last used the earlier; the lower on a tie.
        const bool underFrom = lastFrom < lastTo || (lastFrom == lastTo && from < to);
        const std::uint32_t at = underFrom ? from : to;
        const std::uint32_t other = underFrom ? to : from;
        const std::uint32_t head = head_[at];
        if (head & kHubBit)
            return useAtHub(head & ~kHubBit, other, forward, triangle);
        int searched = 0;
        for (std::uint32_t e = head; e != 0; e = pool_[e].next) {
            if (pool_[e].other == other) {
                addUse(e, forward, triangle);
                return true;
            }
            if (++searched == kLongestSearch)
                return useAtHub(makeHub(at), other, forward, triangle);
        }
        const std::uint32_t e = newEdge(other, triangle, forward, head);
        head_[at] = e;
        return e != 0;
    }

    void addUse(std::uint32_t e, std::uint32_t forward, std::uint32_t triangle) noexcept {
        OpenEdge& edge = pool_[e];
        ++edge.uses;
        edge.forward += forward;
        sets_.join(edge.triangle, triangle);
    }

    // A fresh edge record linked before `next`; 0 when too many are open.
    std::uint32_t newEdge(std::uint32_t other, std::uint32_t triangle, std::uint32_t forward,
                          std::uint32_t next) {
        std::uint32_t e = free_;
        if (e != 0) {
            free_ = pool_[e].next;
        } else {
            if (pool_.size() > kMostOpen)
                return 0;
            e = static_cast<std::uint32_t>(pool_.size());
            pool_.emplace_back();
        }
        pool_[e] = {other, triangle, 1, forward, next};
        return e;
    }

    static std::size_t slotOf(std::uint32_t other, std::size_t mask) noexcept {
        return (other * 0x9E3779B1u) & mask; // Fibonacci hashing spreads runs of vertices
    }

    // Puts edge e into the hub's table, whose slots have room.
    void place(Hub& hub, std::uint32_t e) {
        const std::size_t mask = hub.slots.size() - 1;
        std::size_t at = slotOf(pool_[e].other, mask);
        while (hub.slots[at] != 0)
            at = (at + 1) & mask;
        hub.slots[at] = e;
    }

    // Gives the hub a table of `size` slots (a power of two) holding its edges.
    void rebuild(Hub& hub, std::size_t size) {
        hub.slots.assign(size, 0);
        for (std::uint32_t e = hub.first; e != 0; e = pool_[e].next)
            place(hub, e);
    }

    // Turns the vertex's list into a hub; returns the hub.
    [[gnu::noinline]] std::uint32_t makeHub(std::uint32_t vertex) {
        std::uint32_t h;
        if (!freeHubs_.empty()) {
            h = freeHubs_.back();
            freeHubs_.pop_back();
        } else {
            h = static_cast<std::uint32_t>(hubs_.size());
            hubs_.emplace_back();
        }
        Hub& hub = hubs_[h];
        hub.first = head_[vertex];
        hub.count = 0;
        for (std::uint32_t e = hub.first; e != 0; e = pool_[e].next)
            ++hub.count;
        rebuild(hub, 4 * kLongestSearch);
        head_[vertex] = kHubBit | h;
        return h;
    }

    [[gnu::noinline]] bool useAtHub(std::uint32_t h, std::uint32_t other, std::uint32_t forward,
                                    std::uint32_t triangle) {
        Hub& hub = hubs_[h];
        const std::size_t mask = hub.slots.size() - 1;
        for (std::size_t at = slotOf(other, mask); hub.slots[at] != 0; at = (at + 1) & mask)
            if (pool_[hub.slots[at]].other == other) {
                addUse(hub.slots[at], forward, triangle);
                return true;
            }
        const std::uint32_t e = newEdge(other, triangle, forward, hub.first);
        if (e == 0)
            return false;
        hub.first = e;
        if (2 * ++hub.count > hub.slots.size())
            rebuild(hub, 2 * hub.slots.size());
        else
            place(hub, e);
        return true;
    }

    void close(std::uint32_t vertex) {
        std::uint32_t first = head_[vertex];
        if (first & kHubBit) {
            Hub& hub = hubs_[first & ~kHubBit];
            freeHubs_.push_back(first & ~kHubBit);
            first = hub.first;
            hub.slots.clear();
        }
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
    std::vector<Hub> hubs_;
    std::vector<std::uint32_t> freeHubs_;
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
