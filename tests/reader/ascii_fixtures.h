#pragma once

// Texts of the ASCII reader's messages and small ASCII STL fixtures, for the reader's tests.

#include <string>

namespace stltest {

inline const std::string expectedSolid = "STL file error: expected \"solid\".\n";
inline const std::string expectedFacet = "STL file error: expected \"facet\".\n";
inline const std::string expectedOuter = "STL file error: expected \"outer\".\n";
inline const std::string expectedVertex = "STL file error: expected \"vertex\".\n";
inline const std::string notEnoughVertices = "STL file error: not enough vertices.\n";
inline const std::string expectedEndloop = "STL file error: expected \"endloop\".\n";
inline const std::string expectedEndfacet = "STL file error: expected \"endfacet\".\n";
inline const std::string expectedFacetOrEndsolid =
    "STL file error: expected \"facet\" or \"endsolid\".\n";
inline const std::string problemReading = "STL file error: problem reading file.\n";

inline std::string found(int vertices, int triangles) {
    return "STL file error: Found " + std::to_string(vertices) + " vertices and " +
           std::to_string(triangles) + " triangles.\n";
}
inline std::string vertexMismatch(int expected, int stored) {
    return "STL file error: number of expected vertices doesn't match (" +
           std::to_string(expected) + " versus " + std::to_string(stored) + ")\n";
}
inline std::string triangleMismatch(int expected, int accepted) {
    return "STL file error: number of expected triangles doesn't match (" +
           std::to_string(expected) + " versus " + std::to_string(accepted) + ")\n";
}

// One facet as its seven lines, corners (0,0,0), (1,0,0), (0,1,0) unless given.
inline std::string facetText(const std::string& v1 = "0 0 0", const std::string& v2 = "1 0 0",
                             const std::string& v3 = "0 1 0") {
    return "facet normal 0 0 1\nouter loop\nvertex " + v1 + "\nvertex " + v2 + "\nvertex " + v3 +
           "\nendloop\nendfacet\n";
}

// The nine-line minimal solid.
inline std::string minimalSolid() {
    return "solid cube\n" + facetText() + "endsolid cube\n";
}

} // namespace stltest
