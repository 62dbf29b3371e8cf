#pragma once

// The colours of the report page's 3D view, the defects' the same as the pictures'.

#include <array>

namespace stlio {

struct ViewColour {
    const char* name;   // as the page's script asks for it
    const char* hex;    // "#rrggbb"
    const char* legend; // what the page's legend calls it; null: not in the legend
};

inline constexpr std::array<ViewColour, 8> viewColours{{
    {"background", "#20242a", nullptr},
    {"outside", "#c8ccd2", "outside"},
    {"inside", "#5a5f6a", "inside (back of a triangle)"},
    {"turned", "#4a7cff", "shell facing the wrong way"},
    {"turnedInside", "#233f8c", nullptr},
    {"open", "#ff2a2a", "edge used by one triangle"},
    {"overused", "#ffb000", "edge used by more than two"},
    {"inconsistent", "#e040ff", "edge run the same way by both"},
}};

} // namespace stlio
