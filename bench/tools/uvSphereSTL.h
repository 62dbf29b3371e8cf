#pragma once

// A closed test surface for the import benchmarks: a UV sphere written as an STL triangle soup,
// every corner repeated bitwise as exporters repeat it.

#include <cstdint>
#include <string>

namespace stlbench {

// A sphere of `segments` longitude segments and `bands` latitude bands with a pole at each end:
// 2 * segments * (bands - 1) facets on segments * (bands - 1) + 2 distinct positions.
struct UvSphere {
    int segments = 0;
    int bands = 0;

    std::int64_t facets() const { return 2LL * segments * (bands - 1); }
    std::int64_t positions() const { return static_cast<std::int64_t>(segments) * (bands - 1) + 2; }
};

// The sphere of exactly `facets` facets whose shape is closest to two segments per band
// (1,000,000 facets: 1000 segments, 501 bands, 500,002 positions). Segments and bands are at
// least 3 and 2; an odd count or one below 6 gives the nearest smaller count that can be made.
UvSphere uvSphereForFacets(std::int64_t facets);

// How the file stores the facets: binary records, or ASCII text with the numbers in one of the
// forms exporters write.
enum class StlForm {
    binary,
    asciiRoundTrip, // %.9g: the shortest digits that give back every float, as most exporters do
    asciiExponent,  // %e: d.dddddde+dd
    asciiFixed,     // %f: dd.dddddd
};

// The form named "binary", "g9", "e" or "f"; false for any other name.
bool stlFormNamed(const std::string& name, StlForm& form);
// The name stlFormNamed() takes for `form`.
const char* stlFormName(StlForm form);

// Writes the sphere of radius `radius` as an STL file of `form`; ASCII as "solid name",
// "  facet normal X Y Z", "    outer loop", "      vertex X Y Z" (three), "    endloop",
// "  endfacet", ..., "endsolid name". Facets run counterclockwise about their outward normal.
// Returns false when the file cannot be written.
bool writeUvSphereSTL(const std::string& path, const UvSphere& sphere, StlForm form,
                      float radius = 50.0f, const std::string& name = "uvsphere");

} // namespace stlbench
