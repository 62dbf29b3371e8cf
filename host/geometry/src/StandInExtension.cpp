/*
 * Keeps mesh statistics and a counting switch per thread, so one thread's changes never reach
 * another; the switch starts off, and resetting the statistics leaves it as it was.
 */
#include <znGeom/StandInExtension.h>

#include "WrittenDegenerate.h"

namespace znGeom {

namespace {
thread_local MeshAlgorithmStats stats;
thread_local bool writtenDegenerateCounted = false;
} // namespace

MeshAlgorithmStats& meshAlgorithmStats() noexcept {
    return stats;
}

void resetMeshAlgorithmStats() noexcept {
    stats = {};
}

void countWrittenDegenerate(bool on) noexcept {
    writtenDegenerateCounted = on;
}

namespace detail {

bool countsWrittenDegenerate() noexcept {
    return writtenDegenerateCounted;
}

} // namespace detail

} // namespace znGeom
