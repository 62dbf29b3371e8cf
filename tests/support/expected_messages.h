#pragma once

// The lines an import writes on the host's message stream, each exactly as a test expects it:
// the option lines, the format lines, and the ASCII reader's error lines.

#include <string>
#include <vector>

namespace stltest {

// The merge option line with its tolerance as the import formats it ("0.000010").
inline std::string mergeLine(const std::string& tolerance) {
    return "STLImport option 'wantMergeVertices' is true\nMerge vertices tolerance is " +
           tolerance + "\n";
}
inline const std::string duplicatesLine = "STLImport option 'wantDeleteDuplicateTris' is true\n";

// The option lines that every import writes first when the host has no "stl" group.
inline std::vector<std::string> defaultOptionLines() {
    return {mergeLine("0.000010"), duplicatesLine};
}

inline std::string importingBinary(const std::string& path) {
    return "Importing binary STL file " + path + "\n";
}
inline std::string importingAscii(const std::string& path) {
    return "Importing ASCII STL file " + path + "\n";
}
inline std::string unknownFormat(const std::string& path) {
    return "Unable to determine the file format for " + path + "\n";
}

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

} // namespace stltest
