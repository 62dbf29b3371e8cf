// Consistent winding: within each region of triangles joined by edges that two triangles
// share, every shared edge is to be run once each way. The region is walked from its first
// triangle, and the triangles that disagree with the greater part of it are turned.

#include <cstdint>
#include <vector>

#include "EdgeTable.h"
#include "RepairSteps.h"

namespace stlio::repair {

std::optional<Proposal> unifyWinding(const RepairMesh& mesh, const EdgeTable& edges,
                                     WindingCounts& counts) {
    const std::size_t triangleCount = mesh.triangles.size() / 3;
    bool inconsistent = false;
    for (std::uint32_t h = 0; h < mesh.triangles.size() && !inconsistent; ++h) {
        const std::uint32_t twin = edges.twin(h);
        inconsistent =
            twin != h && cornerFrom(mesh.triangles, twin) == cornerFrom(mesh.triangles, h);
    }
    if (!inconsistent)
        return std::nullopt;

    // turn[t]: 0 or 1 against the region's first triangle; 2 while not reached.
    std::vector<unsigned char> turn(triangleCount, 2), flip(triangleCount, 0);
    std::vector<std::uint32_t> region;
    long long flipped = 0;
    for (std::uint32_t seed = 0; seed < triangleCount; ++seed) {
        if (turn[seed] != 2)
            continue;
        region.assign(1, seed);
        turn[seed] = 0;
        long long turned = 0;
        for (std::size_t i = 0; i < region.size(); ++i) {
            const std::uint32_t t = region[i];
            for (std::uint32_t h = 3 * t; h < 3 * t + 3; ++h) {
                const std::uint32_t twin = edges.twin(h);
                const std::uint32_t n = twin / 3;
                if (twin == h || turn[n] != 2)
                    continue;
                const bool same = cornerFrom(mesh.triangles, twin) == cornerFrom(mesh.triangles, h);
                turn[n] = static_cast<unsigned char>(turn[t] ^ (same ? 1 : 0));
                turned += turn[n];
                region.push_back(n);
            }
        }
        // The greater part stays; on a tie, the part of the region's first triangle.
        const unsigned char minority = 2 * turned <= static_cast<long long>(region.size()) ? 1 : 0;
        for (const std::uint32_t t : region)
            if (turn[t] == minority) {
                flip[t] = 1;
                ++flipped;
            }
    }
    if (flipped == 0)
        return std::nullopt;
    counts.trianglesFlipped += flipped;
    Proposal proposal;
    for (std::uint32_t t = 0; t < triangleCount; ++t) {
        const int* c = mesh.triangles.data() + 3 * static_cast<std::size_t>(t);
        if (flip[t])
            proposal.add(c[1], c[0], c[2], t);
        else
            proposal.add(c[0], c[1], c[2], t);
    }
    return proposal;
}

} // namespace stlio::repair
