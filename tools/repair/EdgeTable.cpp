/*
 * Groups half-edges by their lower vertex with a counting sort, orders each group by higher vertex
 * so that the half-edges of one edge lie side by side, and pairs them run by run. The edge lookup
 * later scans the same groups, so it costs time in proportion to the edges filed under one vertex.
 */
#include "EdgeTable.h"

#include <algorithm>
#include <utility>

namespace stlio::repair {

EdgeTable::EdgeTable(const std::vector<int>& triangles, std::size_t vertexCount)
    : corners(triangles), first(vertexCount + 1, 0), byLower(triangles.size()),
      pair(triangles.size()) {
    const auto halfEdges = static_cast<std::uint32_t>(triangles.size());
    const auto lowerOf = [&](std::uint32_t h) {
        return static_cast<std::size_t>(std::min(cornerFrom(triangles, h), cornerTo(triangles, h)));
    };
    const auto higherOf = [&](std::uint32_t h) {
        return std::max(cornerFrom(triangles, h), cornerTo(triangles, h));
    };
    // Counts go in one slot late, so the running sum turns them into start offsets. For triangles
    // 0 1 2 and 2 1 3, `first` becomes 0, 2, 5, 6, 6, and vertex 1 owns places 2 to 4.
    for (std::uint32_t h = 0; h < halfEdges; ++h)
        ++first[lowerOf(h) + 1];
    for (std::size_t v = 0; v < vertexCount; ++v)
        first[v + 1] += first[v];
    {
        // A copy advances as places fill, because `first` must keep the group starts.
        std::vector<std::uint32_t> next(first.begin(), first.end() - 1);
        for (std::uint32_t h = 0; h < halfEdges; ++h)
            byLower[next[lowerOf(h)]++] = h;
    }
    // By the higher vertex, and the half-edges of an edge in the order of their triangles: an
    // insertion sort for the handful of edges most vertices have, a full sort for a vertex
    // shared by very many triangles.
    const auto before = [&](std::uint32_t a, std::uint32_t b) {
        const int ha = higherOf(a), hb = higherOf(b);
        return ha != hb ? ha < hb : a < b;
    };
    for (std::size_t v = 0; v < vertexCount; ++v) {
        std::uint32_t* begin = byLower.data() + first[v];
        std::uint32_t* end = byLower.data() + first[v + 1];
        if (end - begin > 32) {
            std::sort(begin, end, before);
        } else {
            for (std::uint32_t* h = begin + 1; h < end; ++h) {
                const std::uint32_t item = *h;
                std::uint32_t* to = h;
                for (; to > begin && before(item, *(to - 1)); --to)
                    *to = *(to - 1);
                *to = item;
            }
        }
        for (std::uint32_t* h = begin; h != end;) {
            std::uint32_t* run = h + 1;
            while (run != end && higherOf(*run) == higherOf(*h))
                ++run;
            // Two half-edges pair whichever way they run, so a caller that needs opposite winding
            // must compare their corners. In the example above, 1 and 3 pair, while 4 is alone and
            // holds itself.
            if (run - h == 2) {
                pair[h[0]] = h[1];
                pair[h[1]] = h[0];
            } else {
                for (std::uint32_t* k = h; k != run; ++k)
                    pair[*k] = run - h == 1 ? *k : (*k | overusedBit);
            }
            h = run;
        }
    }
}

bool EdgeTable::joined(int a, int b) const noexcept {
    if (a > b)
        std::swap(a, b);
    // Edges are filed under their lower vertex only, hence the swap; a vertex outside the table
    // has none.
    if (a < 0 || static_cast<std::size_t>(a) + 1 >= first.size())
        return false;
    const auto v = static_cast<std::size_t>(a);
    for (std::uint32_t i = first[v]; i < first[v + 1]; ++i) {
        const std::uint32_t h = byLower[i];
        if (std::max(cornerFrom(corners, h), cornerTo(corners, h)) == b)
            return true;
    }
    return false;
}

} // namespace stlio::repair
