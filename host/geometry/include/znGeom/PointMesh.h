#pragma once

#include <cstddef>
#include <cstring>

#include <znGeom/Entity.h>
#include <znGeom/MeshArray.h>
#include <znGeom/MeshTypes.h>

// Threads: a mesh's arrays are unguarded: one mesh belongs to one thread at a time; distinct
// meshes are independent.

namespace znGeom {

// A set of vertices with optional per-vertex normals, texture coordinates and colours.
// Storage that is not given initial data is zero-filled.
class PointMesh : public Entity {
public:
    // Room for `numVertices` vertices (a negative count throws std::length_error). Each non-null
    // pointer supplies that many initial records, which the mesh copies; a null pointer leaves
    // that attribute absent (for vertices: zero-filled).
    PointMesh(int numVertices, const MeshVertex* vertices, const MeshNormal* normals,
              const MeshUV* uvs, const MeshColour* colours);
    ~PointMesh() override;

    int getNumVertices() const noexcept { return numVertices; }
    // x, y, z of every vertex; valid while the vertex array is not resized.
    float* getVerticesRaw() noexcept { return vertices.data(); }
    const float* getVerticesRaw() const noexcept { return vertices.data(); }

    bool hasNormals() const noexcept { return !normals.empty(); }
    bool hasUVs() const noexcept { return !uvs.empty(); }
    bool hasColours() const noexcept { return !colours.empty(); }
    // Null when the attribute is absent.
    float* getNormalsRaw() noexcept { return normals.empty() ? nullptr : normals.data(); }
    const float* getNormalsRaw() const noexcept {
        return normals.empty() ? nullptr : normals.data();
    }
    float* getUVsRaw() noexcept { return uvs.empty() ? nullptr : uvs.data(); }
    const float* getUVsRaw() const noexcept { return uvs.empty() ? nullptr : uvs.data(); }
    float* getColoursRaw() noexcept { return colours.empty() ? nullptr : colours.data(); }
    const float* getColoursRaw() const noexcept {
        return colours.empty() ? nullptr : colours.data();
    }

    // Changes the number of vertices, keeping the first ones and zero-filling new ones; present
    // attributes follow. Invalidates the raw pointers.
    void resizeVertexArray(int numVertices);

    // Moves vertex `from` (with its attributes) to slot `to`; to <= from. Used by algorithms that
    // close up the vertex array in place before shrinking it, once per kept vertex: inline, so
    // that the merge's pass needs no call per vertex.
    void moveVertex(int from, int to) noexcept {
        if (from == to)
            return;
        const auto f = static_cast<std::size_t>(from), t = static_cast<std::size_t>(to);
        std::memcpy(&vertices[t * 3], &vertices[f * 3], 3 * sizeof(float));
        if (!normals.empty())
            std::memcpy(&normals[t * 3], &normals[f * 3], 3 * sizeof(float));
        if (!uvs.empty())
            std::memcpy(&uvs[t * 2], &uvs[f * 2], 2 * sizeof(float));
        if (!colours.empty())
            std::memcpy(&colours[t * 4], &colours[f * 4], 4 * sizeof(float));
    }

private:
    int numVertices;
    MeshArray<float> vertices; // 3 per vertex
    MeshArray<float> normals;  // 3 per vertex, or empty
    MeshArray<float> uvs;      // 2 per vertex, or empty
    MeshArray<float> colours;  // 4 per vertex, or empty
};

} // namespace znGeom
