#pragma once

// The adjacency table's arrays as vectors and back, for tests that write or compare them whole.

#include <vector>

#include <znGeom/MeshAdjTris.h>

namespace stltest {

inline std::vector<int> intsOf(const znGeom::MeshAdjTris::Ints& ints) {
    return {ints.begin(), ints.end()};
}

inline void setInts(znGeom::MeshAdjTris::Ints& ints, const std::vector<int>& values) {
    ints.assign(values.data(), values.size());
}

} // namespace stltest
