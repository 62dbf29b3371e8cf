#pragma once

// The colours of the report page's 3D view: the defects' are the pictures' (MeshPicture.h).

#include <string>
#include <vector>

namespace stlio {

struct ViewColour {
    const char* name;   // as the page's script asks for it
    std::string hex;    // "#rrggbb"
    const char* legend; // what the page's legend calls it; null: not in the legend
};

const std::vector<ViewColour>& viewColours();

} // namespace stlio
