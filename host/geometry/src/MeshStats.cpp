/*
 * Keeps one set of mesh statistics per thread, so counting needs no lock.
 */
#include <znGeom/MeshStats.h>

namespace znGeom {

namespace {
thread_local MeshAlgorithmStats stats;
} // namespace

MeshAlgorithmStats& meshAlgorithmStats() noexcept {
    return stats;
}

void resetMeshAlgorithmStats() noexcept {
    stats = {};
}

} // namespace znGeom
