#pragma once

#include <string>

namespace stlio {

// What the tool reads from a file itself, beside the import, to explain what the import did.
struct BinaryFacetFacts {
    long long zeroNormals = 0;  // facets whose stored normal is (0, 0, 0)
    long long equalCorners = 0; // facets with two corners written equal
};

// One pass over the facet records of a binary STL file of `facets` facets. The facets with
// equal corners are counted only when asked, and left at zero otherwise: most imports drop no
// triangle, and then only the normals are compared.
BinaryFacetFacts scanBinaryFacets(const std::string& path, long long facets,
                                  bool equalCorners = true);

// The facets of an ASCII STL file with two corners written equal (as numbers, not as text).
long long countAsciiEqualCorners(const std::string& path);

// The first `count` bytes of the file (fewer when it is shorter); empty when it cannot be read.
std::string leadingBytes(const std::string& path, std::size_t count);

} // namespace stlio
