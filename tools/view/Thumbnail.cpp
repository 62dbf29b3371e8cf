/*
 * Makes no picture: every call returns an empty string, whatever its arguments.
 */
#include "Thumbnail.h"

namespace stlio {

std::string thumbnailOf(const znGeom::CompactMesh&, const MeshMeasures&,
                        const std::vector<std::uint32_t>&, const DefectEdges&, int) {
    return {};
}

} // namespace stlio
