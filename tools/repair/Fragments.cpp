// Fragments: shells of fewer triangles than asked, loose pieces apart from the part.

#include <cstdint>

#include "RepairSteps.h"

namespace stlio::repair {

// `shellOf` runs parallel to the triangles and indexes `measures.shells`. The limit is exclusive:
// with `below` at 10, a shell of 9 triangles goes and one of 10 stays.
std::optional<Proposal> removeFragments(const RepairMesh& mesh, const MeshMeasures& measures,
                                        const std::vector<std::uint32_t>& shellOf, long long below,
                                        FragmentCounts& counts) {
    if (below <= 0)
        return std::nullopt;
    std::vector<unsigned char> small(measures.shells.size(), 0);
    for (std::size_t s = 0; s < measures.shells.size(); ++s)
        if (measures.shells[s].triangles < below) {
            small[s] = 1;
            ++counts.shellsRemoved;
            counts.trianglesRemoved += measures.shells[s].triangles;
        }
    if (counts.shellsRemoved == 0)
        return std::nullopt;
    Proposal proposal;
    // Triangles in no shell are kept, and that test comes first because `noShell` is no index into
    // `small`. Each survivor carries its old index as its origin.
    for (std::size_t t = 0; t < shellOf.size(); ++t)
        if (shellOf[t] == noShell || !small[shellOf[t]])
            proposal.add(mesh.triangles[3 * t], mesh.triangles[3 * t + 1],
                         mesh.triangles[3 * t + 2], static_cast<std::uint32_t>(t));
    return proposal;
}

} // namespace stlio::repair
