#pragma once

namespace stlio {

// The "stl" option group as the user sets it, and as the report shows it.
struct StlOptions {
    bool mergeVertices = true;
    bool deleteDuplicates = true;
    float tolerance = 1.0e-5f;
};

} // namespace stlio
