/*
 * Builds one table of the view's colours and hands out the same one on every call. The defect
 * entries are computed from defectColour(), so a change there carries over to the view, while the
 * others are fixed text.
 */
#include "ViewColours.h"

#include <cstdio>

#include "MeshPicture.h"

namespace stlio {

namespace {

std::string hexOf(std::uint32_t rgba) {
    char text[8];
    // Drops the low byte, alpha: 0xFF800040 gives "#ff8000", which with its null fills the 8
    // bytes.
    std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(rgba >> 8));
    return text;
}

// A darker shade of `rgba`, for the backs of the triangles.
std::string darkerHexOf(std::uint32_t rgba) {
    // Halved channel by channel, so no bit spills into a neighbour: 0xFF becomes 0x7F.
    const auto half = [&](int shift) { return ((rgba >> shift) & 0xFF) / 2; };
    return hexOf(half(24) << 24 | half(16) << 16 | half(8) << 8);
}

} // namespace

const std::vector<ViewColour>& viewColours() {
    // Built on the first call, so the returned reference stays valid until static destruction.
    static const std::vector<ViewColour> colours{
        {"background", "#20242a", nullptr},
        {"outside", "#c8ccd2", "outside"},
        {"inside", "#5a5f6a", "inside (the back of a triangle)"},
        {"turned", hexOf(defectColour(DefectKind::turnedShell)), "shell facing the wrong way"},
        {"turnedInside", darkerHexOf(defectColour(DefectKind::turnedShell)), nullptr},
        {"open", hexOf(defectColour(DefectKind::openEdge)), "edge used by one triangle"},
        {"overused", hexOf(defectColour(DefectKind::overusedEdge)), "edge used by more than two"},
        {"inconsistent", hexOf(defectColour(DefectKind::inconsistentEdge)),
         "edge run the same way by both"},
    };
    return colours;
}

} // namespace stlio
