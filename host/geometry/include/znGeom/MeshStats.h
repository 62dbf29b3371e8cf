#pragma once

#include <cstdint>

namespace znGeom {

// What the mesh algorithms did, added up per thread: each call adds its figures once, when it
// returns, to the record of the thread that ran it. A host resets the record, imports on the
// same thread, then reads what the clean-up did. Figures of other threads never mix in.
struct MeshAlgorithmStats {
    // Vertices MeshMerge::merge() joined to an earlier kept vertex.
    std::int64_t verticesMerged = 0;
    // Triangles MeshMerge::merge() and meshCompact() dropped: an index out of range, or two
    // corners on one vertex.
    std::int64_t degenerateRemoved = 0;
    // Triangles meshRemoveDuplicateTris() removed as repeats of an earlier one.
    std::int64_t duplicatesRemoved = 0;
    // Vertices meshCompact() dropped because no triangle it kept uses them.
    std::int64_t unusedVerticesRemoved = 0;

    // The work done, for checking that it stays linear: kept vertices the merge compared a
    // vertex with (distance tests) and slots of its grid's table it read (probes).
    std::int64_t mergeDistanceTests = 0;
    std::int64_t mergeTableProbes = 0;
    // Adjacency entries meshRemoveDuplicateTris() read plus the comparisons it made between
    // candidate triangles.
    std::int64_t duplicateProbes = 0;
};

// The record of the calling thread.
MeshAlgorithmStats& meshAlgorithmStats() noexcept;

// Sets every figure of the calling thread's record to zero.
void resetMeshAlgorithmStats() noexcept;

} // namespace znGeom
