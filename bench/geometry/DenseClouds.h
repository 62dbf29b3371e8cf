#pragma once

// The dense-cloud surface: M^3 facets whose first corners lie on an M x M x M lattice near the
// origin and whose second and third corners are the same lattice moved by 1 along x and along y.
// The edges are about 1 long, so the merge's grid takes cells as wide as it can, while the
// corners crowd into three small clouds: a lattice spacing a little over the tolerance keeps every
// corner, one a little under it merges them in a pattern that only the greedy order decides, and
// spacing 0 puts every corner of a cloud on one position.

#include <cstdint>
#include <string>

namespace znGeom {
class CompactMesh;
}

namespace stlbench {

struct DenseClouds {
    int side = 0;         // M: the lattice has M^3 points, one facet each
    float spacing = 0.0f; // between neighbouring lattice points
    std::int64_t facets() const { return std::int64_t(side) * side * side; }
};

// Calls facet(a, b, c) with the three corners (x, y, z each) of every facet, in file order.
template <class Facet>
void forEachCloudFacet(const DenseClouds& clouds, Facet facet) {
    for (int i = 0; i < clouds.side; ++i)
        for (int j = 0; j < clouds.side; ++j)
            for (int k = 0; k < clouds.side; ++k) {
                const float x = clouds.spacing * float(i), y = clouds.spacing * float(j),
                            z = clouds.spacing * float(k);
                const float a[3] = {x, y, z}, b[3] = {x + 1.0f, y, z}, c[3] = {x, y + 1.0f, z};
                facet(a, b, c);
            }
}

// Replaces the content of `mesh` with the clouds' triangle soup, three vertices of its own per
// facet as a reader leaves it.
void fillDenseCloudSoup(znGeom::CompactMesh& mesh, const DenseClouds& clouds);

// Writes the clouds as a binary STL file; false when it cannot be written.
bool writeDenseCloudSTL(const std::string& path, const DenseClouds& clouds);

} // namespace stlbench
