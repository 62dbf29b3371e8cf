#pragma once

#include <cstddef>
#include <string>

namespace stlio {

// What the import does not keep of a binary file, read with the library's own record layout.
struct BinaryFacetFacts {
    long long zeroNormals = 0;  // facets whose stored normal is (0, 0, 0)
    long long equalCorners = 0; // facets with two corners written equal
};

// The first `facets` facet records of the binary STL file at `path` (fewer when it holds
// fewer). The facets with equal corners are counted only when asked, and left at zero
// otherwise: most imports drop no triangle, and then only the normals are looked at.
BinaryFacetFacts readBinaryFacetFacts(const std::string& path, long long facets,
                                      bool equalCorners = true);

// The facets of an ASCII STL file with two corners written equal (as numbers, not as text).
long long countAsciiEqualCorners(const std::string& path);

// The first `count` bytes of the file (fewer when it is shorter); empty when it cannot be read.
std::string leadingBytes(const std::string& path, std::size_t count);

} // namespace stlio
