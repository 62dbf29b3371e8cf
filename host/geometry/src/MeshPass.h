#pragma once

#include <cstddef>

#include <znBase/Progress.h>
#include <znGeom/PointMesh.h>

// The library's own, hidden: libGeometryAlg exports the host contract and the stand-in's
// extension only.
#pragma GCC visibility push(hidden)

// Pieces that every pass over a mesh's raw arrays shares.
namespace znGeom::detail {

// The three vertex indices of triangle t.
inline const int* cornersOf(const int* triangles, long long t) {
    return triangles + static_cast<std::size_t>(t) * 3;
}
inline int* cornersOf(int* triangles, long long t) {
    return triangles + static_cast<std::size_t>(t) * 3;
}

// True when every corner indexes one of `numVertices` vertices. The unsigned comparison turns
// negative indices away too.
inline bool cornersInRange(const int* c, int numVertices) {
    const auto limit = static_cast<unsigned>(numVertices);
    return static_cast<unsigned>(c[0]) < limit && static_cast<unsigned>(c[1]) < limit &&
           static_cast<unsigned>(c[2]) < limit;
}

// True when two corners are one vertex: such a triangle has no area.
inline bool repeatsCorner(int a, int b, int c) {
    return a == b || b == c || a == c;
}

// Passes report every 65536 items: often enough for a progress bar, too rarely to cost time.
constexpr long long progressStep = 1 << 16;

// Reports `done + item` when item starts a new step.
inline void reportAtStep(znUtil::Progress& progress, long long item, long long done = 0) {
    if ((item & (progressStep - 1)) == 0)
        progress.update(done + item);
}

// Closes up the vertices that keep(v) picks, in order, writing each one's new index into
// index[v], and shrinks the vertex array to them. Every other vertex gets other(v), in vertex
// order, so it may read the new index of an earlier vertex. Returns the number kept.
template <class Keep, class Other>
int closeUpKeptVertices(PointMesh& mesh, int* index, Keep keep, Other other) {
    const int numVertices = mesh.getNumVertices();
    int kept = 0;
    for (int v = 0; v < numVertices; ++v) {
        if (keep(v)) {
            mesh.moveVertex(v, kept);
            index[v] = kept++;
        } else {
            other(v);
        }
    }
    mesh.resizeVertexArray(kept);
    return kept;
}

} // namespace znGeom::detail
#pragma GCC visibility pop
