#pragma once

#include <cstdint>

// The stand-in's extension: what this host stand-in offers beyond the host contract that the
// importer is written against. A real host's geometry libraries do not have this header or
// anything in it, so the importer never uses it, and code that does (the tool, tests,
// benchmarks) must keep working without it: every use is a figure to report when it is there,
// never a step the work depends on.
//
// Threads: every figure and switch here belongs to the calling thread; figures of other threads
// never mix in.

namespace znGeom {

// What the mesh algorithms did, added up per thread: each call adds its figures once, when it
// returns, to the record of the thread that ran it. A host resets the record, imports on the
// same thread, then reads what the clean-up did.
struct MeshAlgorithmStats {
    // Vertices MeshMerge::merge() joined to an earlier kept vertex.
    std::int64_t verticesMerged = 0;
    // Triangles MeshMerge::merge() and meshCompact() dropped: an index out of range, or two
    // corners on one vertex.
    std::int64_t degenerateRemoved = 0;
    // Of the triangles MeshMerge::merge() dropped, those the mesh already held with two corners
    // on one index or at two exactly equal finite positions (as floats: -0 equals 0, NaN equals
    // nothing) before the merge: the ones written degenerate, as against those the tolerance
    // collapsed. Counted only while countWrittenDegenerate(true) is in force on the thread.
    std::int64_t degenerateWritten = 0;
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

// Sets every figure of the calling thread's record to zero (the switch below stays as it is).
void resetMeshAlgorithmStats() noexcept;

// Whether MeshMerge::merge() on the calling thread counts degenerateWritten, which costs it a
// pass over the triangles. Off until a thread turns it on.
void countWrittenDegenerate(bool on) noexcept;

} // namespace znGeom
