/*
 * Keeps a mesh's positions and its optional normals, UVs and colours in flat float arrays, resized
 * together to match one vertex count.
 */
#include <znGeom/PointMesh.h>

#include <stdexcept>

namespace znGeom {

namespace {

std::size_t checkedCount(int count) {
    // Tested before the cast, which would turn -1 into a huge size.
    if (count < 0)
        throw std::length_error("negative vertex count");
    return static_cast<std::size_t>(count);
}

template <class Record>
void copyInitial(MeshArray<float>& into, const Record* from, std::size_t count) {
    // Floats per record: 10 UVs of two floats each copy 20.
    constexpr std::size_t width = sizeof(Record) / sizeof(float);
    into.assign(reinterpret_cast<const float*>(from), count * width);
}

} // namespace

PointMesh::PointMesh(int count, const MeshVertex* initial, const MeshNormal* normalsIn,
                     const MeshUV* uvsIn, const MeshColour* coloursIn)
    : numVertices(count) {
    const std::size_t n = checkedCount(count);
    if (initial)
        copyInitial(vertices, initial, n);
    else
        vertices.resize(n * 3);
    if (normalsIn)
        copyInitial(normals, normalsIn, n);
    if (uvsIn)
        copyInitial(uvs, uvsIn, n);
    if (coloursIn)
        copyInitial(colours, coloursIn, n);
}

PointMesh::~PointMesh() = default;

void PointMesh::resizeVertexArray(int count) {
    const std::size_t n = checkedCount(count);
    vertices.resize(n * 3);
    // An empty array marks an absent attribute, so it is not grown here.
    if (!normals.empty())
        normals.resize(n * 3);
    if (!uvs.empty())
        uvs.resize(n * 2);
    if (!colours.empty())
        colours.resize(n * 4);
    // Set last, so a resize that throws leaves the old count in place.
    numVertices = count;
}

} // namespace znGeom
