#pragma once

// What every cleaned mesh must satisfy, whatever file or data it came from. Shared by the fuzz
// targets and the robustness tests. Each check returns an empty text when the mesh holds, and
// otherwise a description of the first violation.

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include <znGeom/CompactMesh.h>

namespace meshcheck {

inline std::string describe(const char* what, int triangle) {
    char text[96];
    std::snprintf(text, sizeof text, "%s (triangle %d)", what, triangle);
    return text;
}

// Every index names a vertex of the mesh.
inline std::string indicesInRange(const znGeom::CompactMesh& mesh) {
    const int* tris = mesh.getTrianglesRaw();
    const int numVertices = mesh.getNumVertices();
    for (int t = 0; t < mesh.getNumTriangles(); ++t)
        for (int c = 0; c < 3; ++c)
            if (tris[3 * t + c] < 0 || tris[3 * t + c] >= numVertices)
                return describe("index out of range", t);
    return {};
}

// No triangle uses one vertex twice.
inline std::string noRepeatedCorner(const znGeom::CompactMesh& mesh) {
    const int* tris = mesh.getTrianglesRaw();
    for (int t = 0; t < mesh.getNumTriangles(); ++t) {
        const int a = tris[3 * t], b = tris[3 * t + 1], c = tris[3 * t + 2];
        if (a == b || b == c || a == c)
            return describe("repeated corner", t);
    }
    return {};
}

// Every vertex is a corner of some triangle. Indices must be in range.
inline std::string everyVertexUsed(const znGeom::CompactMesh& mesh) {
    std::vector<char> used(static_cast<std::size_t>(mesh.getNumVertices()), 0);
    const int* tris = mesh.getTrianglesRaw();
    for (int i = 0; i < 3 * mesh.getNumTriangles(); ++i)
        used[static_cast<std::size_t>(tris[i])] = 1;
    for (std::size_t v = 0; v < used.size(); ++v)
        if (!used[v])
            return describe("unused vertex", static_cast<int>(v));
    return {};
}

// No two triangles have the same three corners, in any order.
inline std::string noDuplicateTriangles(const znGeom::CompactMesh& mesh) {
    std::vector<std::array<int, 4>> keys(static_cast<std::size_t>(mesh.getNumTriangles()));
    const int* tris = mesh.getTrianglesRaw();
    for (int t = 0; t < mesh.getNumTriangles(); ++t) {
        std::array<int, 4>& key = keys[static_cast<std::size_t>(t)];
        key = {tris[3 * t], tris[3 * t + 1], tris[3 * t + 2], t};
        std::sort(key.begin(), key.begin() + 3);
    }
    std::sort(keys.begin(), keys.end());
    for (std::size_t i = 1; i < keys.size(); ++i)
        if (std::equal(keys[i].begin(), keys[i].begin() + 3, keys[i - 1].begin()))
            return describe("duplicate triangle", keys[i][3]);
    return {};
}

} // namespace meshcheck
