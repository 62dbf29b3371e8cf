#pragma once

// Threads: plain values, safe from any thread.

namespace znGeom {

// Where one instance of a mesh stands: a rotation (row-major 3x3) and a translation.
// A plain value; the identity by default.
struct MeshPlacement {
    double rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    double translation[3] = {0, 0, 0};
};

} // namespace znGeom
