#pragma once

// The UV sphere (uvSphere.h) written as an STL triangle soup, every corner repeated bitwise as
// exporters repeat it.

#include <string>

#include "uvSphere.h"

namespace stlbench {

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
