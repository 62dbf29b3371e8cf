#pragma once

// Small ASCII STL texts for the reader's tests: one facet, the minimal solid.

#include <string>

#include "expected_messages.h"

namespace stltest {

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
