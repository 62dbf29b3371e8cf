#pragma once

// Threads: plain values, safe from any thread.

namespace znGeom {

// Per-vertex records of a mesh, laid out as plain floats so the raw arrays can be shared.
struct MeshVertex {
    float x, y, z;
};
struct MeshNormal {
    float x, y, z;
};
struct MeshUV {
    float u, v;
};
struct MeshColour {
    float r, g, b, a;
};
// Three vertex indices.
struct MeshTriangle {
    int a, b, c;
};

} // namespace znGeom
