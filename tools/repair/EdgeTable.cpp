#include "EdgeTable.h"

#include <algorithm>
#include <utility>

namespace stlio::repair {

EdgeTable::EdgeTable(const std::vector<int>& triangles, std::size_t vertexCount)
    : edge(triangles.size()), byLower(vertexCount + 1, 0) {
    const std::size_t halfEdges = triangles.size();
    const auto lowerOf = [&](std::uint32_t h) {
        return std::min(cornerFrom(triangles, h), cornerTo(triangles, h));
    };
    const auto higherOf = [&](std::uint32_t h) {
        return std::max(cornerFrom(triangles, h), cornerTo(triangles, h));
    };
    std::vector<std::uint32_t> first(vertexCount + 1, 0);
    for (std::uint32_t h = 0; h < halfEdges; ++h)
        ++first[static_cast<std::size_t>(lowerOf(h)) + 1];
    for (std::size_t v = 0; v < vertexCount; ++v)
        first[v + 1] += first[v];
    std::vector<std::uint32_t> sorted(halfEdges);
    {
        std::vector<std::uint32_t> next(first.begin(), first.end() - 1);
        for (std::uint32_t h = 0; h < halfEdges; ++h)
            sorted[next[static_cast<std::size_t>(lowerOf(h))]++] = h;
    }
    grouped.reserve(halfEdges);
    start.reserve(halfEdges / 2 + 2);
    for (std::size_t v = 0; v < vertexCount; ++v) {
        byLower[v] = static_cast<std::uint32_t>(start.size());
        auto* begin = sorted.data() + first[v];
        auto* end = sorted.data() + first[v + 1];
        // By the higher vertex, and the half-edges of an edge in the order of their triangles:
        // an insertion sort for the handful of edges most vertices have, a full sort for a
        // vertex shared by very many triangles.
        const auto before = [&](std::uint32_t a, std::uint32_t b) {
            const int ha = higherOf(a), hb = higherOf(b);
            return ha != hb ? ha < hb : a < b;
        };
        if (end - begin > 32) {
            std::sort(begin, end, before);
        } else {
            for (auto* h = begin + 1; h < end; ++h) {
                const std::uint32_t item = *h;
                auto* to = h;
                for (; to > begin && before(item, *(to - 1)); --to)
                    *to = *(to - 1);
                *to = item;
            }
        }
        for (auto* h = begin; h != end; ++h) {
            if (h == begin || higherOf(*h) != higherOf(*(h - 1))) {
                start.push_back(static_cast<std::uint32_t>(grouped.size()));
                upper.push_back(higherOf(*h));
            }
            edge[*h] = static_cast<std::uint32_t>(start.size() - 1);
            grouped.push_back(*h);
        }
    }
    byLower[vertexCount] = static_cast<std::uint32_t>(start.size());
    start.push_back(static_cast<std::uint32_t>(grouped.size()));
}

bool EdgeTable::joined(int a, int b) const noexcept {
    if (a > b)
        std::swap(a, b);
    if (a < 0 || static_cast<std::size_t>(a) + 1 >= byLower.size())
        return false;
    for (std::uint32_t e = byLower[static_cast<std::size_t>(a)];
         e < byLower[static_cast<std::size_t>(a) + 1]; ++e)
        if (upper[e] == b)
            return true;
    return false;
}

} // namespace stlio::repair
