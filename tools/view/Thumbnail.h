#pragma once

// The picture of a part in the report page's table.

#include <cstdint>
#include <string>
#include <vector>

#include "DefectEdges.h"
#include "MeshAnalysis.h"

namespace znGeom {
class CompactMesh;
}

namespace stlio {

// A square PNG of `size` pixels a side showing `mesh` with its defects; empty where no picture
// can be made.
std::string thumbnailOf(const znGeom::CompactMesh& mesh, const MeshMeasures& measures,
                        const std::vector<std::uint32_t>& shellOf, const DefectEdges& defects,
                        int size);

} // namespace stlio
