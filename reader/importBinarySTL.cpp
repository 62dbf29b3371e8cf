#include <climits>
#include <cstring>

#include "stlBinaryRecords.h"
#include "stlImport.h"

namespace znTranslatorStl {

int stlImport::importBinarySTL() {
    stlBinaryHeader head;
    if (!head.read(file))
        return STL_ERR_DATA;
    const int count = head.getNumFacets();
    if (count <= 0) // 0, or a file count of 2^31 or more
        return STL_ERR_DATA;
    // The mesh counts its vertices in an int: 3N corners must fit.
    if (count > INT_MAX / 3) {
        mesh = nullptr;
        return STL_ERR_INIT;
    }

    mesh = new znGeom::CompactMesh(3 * count, nullptr, nullptr, nullptr, nullptr);
    mesh->resizeTriangleArray(count);
    float* vertices = mesh->getVerticesRaw();
    int* triangles = mesh->getTrianglesRaw();

    stlBinaryFacet facet;
    const auto facets = static_cast<std::size_t>(count);
    for (std::size_t i = 0; i < facets; ++i) {
        if (!facet.read(file))
            return STL_ERR_DATA;
        float* corners = vertices + 9 * i;
        std::memcpy(corners, facet.vertex1, sizeof facet.vertex1);
        std::memcpy(corners + 3, facet.vertex2, sizeof facet.vertex2);
        std::memcpy(corners + 6, facet.vertex3, sizeof facet.vertex3);
        const auto first = static_cast<int>(3 * i);
        int* triangle = triangles + 3 * i;
        triangle[0] = first;
        triangle[1] = first + 1;
        triangle[2] = first + 2;
        vertexCount += 3;
    }
    return STL_ERR_NONE;
}

} // namespace znTranslatorStl
