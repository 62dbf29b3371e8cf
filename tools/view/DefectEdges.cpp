/*
 * Finds the edges that keep a mesh from being closed and evenly wound, by sorting rather than by a
 * map: each side of a usable triangle becomes one 64-bit key, the sorted keys fall into one run
 * per edge, and the run's length and directions choose its list.
 */
#include "DefectEdges.h"

#include <algorithm>

#include <znGeom/CompactMesh.h>

namespace stlio {

DefectEdges findDefectEdges(const znGeom::CompactMesh& mesh, const EdgeCensus& census) {
    DefectEdges found;
    if (census.openEdges == 0 && census.overusedEdges == 0 && census.inconsistentEdges == 0)
        return found;
    const int* corners = mesh.getTrianglesRaw();
    const auto vertices = static_cast<std::uint32_t>(mesh.getNumVertices());
    const auto triangles = static_cast<std::size_t>(mesh.getNumTriangles());
    // Each use of an edge as its vertices, lower then upper, and a low bit set where the
    // triangle runs it lower to upper: sorted, an edge's uses lie together.
    std::vector<std::uint64_t> uses;
    uses.reserve(3 * triangles);
    for (std::size_t t = 0; t < triangles; ++t) {
        const int* c = corners + 3 * t;
        const bool inside = c[0] >= 0 && c[1] >= 0 && c[2] >= 0 &&
                            static_cast<std::uint32_t>(c[0]) < vertices &&
                            static_cast<std::uint32_t>(c[1]) < vertices &&
                            static_cast<std::uint32_t>(c[2]) < vertices;
        if (!inside || c[0] == c[1] || c[1] == c[2] || c[2] == c[0])
            continue;
        for (int k = 0; k < 3; ++k) {
            const auto from = static_cast<std::uint64_t>(c[k]);
            const auto to = static_cast<std::uint64_t>(c[(k + 1) % 3]);
            const std::uint64_t lower = std::min(from, to), upper = std::max(from, to);
            // The indices come from non-negative ints, so lower needs at most 31 bits and nothing
            // is lost in the shift by one. An edge run from 3 to 7 and from 7 to 3 gives keys that
            // differ only in the low bit.
            uses.push_back((lower << 32 | upper) << 1 | (from < to ? 1 : 0));
        }
    }
    std::sort(uses.begin(), uses.end());
    for (std::size_t first = 0; first < uses.size();) {
        const std::uint64_t edge = uses[first] >> 1;
        std::size_t end = first;
        std::size_t forward = 0;
        while (end < uses.size() && uses[end] >> 1 == edge)
            forward += uses[end++] & 1;
        const std::size_t count = end - first;
        const MeshEdge pair{static_cast<std::uint32_t>(edge >> 32),
                            static_cast<std::uint32_t>(edge & 0xFFFFFFFFu)};
        // A pair of uses is sound when forward is 1, one triangle running the edge each way; 0 or
        // 2 means both run it alike.
        if (count == 1)
            found.open.push_back(pair);
        else if (count > 2)
            found.overused.push_back(pair);
        else if (forward != 1)
            found.inconsistent.push_back(pair);
        first = end;
    }
    return found;
}

} // namespace stlio
