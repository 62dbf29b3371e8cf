#pragma once

namespace znUtil {
class Progress;
}

// The library's own, hidden: libGeometryAlg exports the host contract and the stand-in's
// extension only.
#pragma GCC visibility push(hidden)
namespace znGeom::detail {

// Decides, in vertex order, where each of `count` vertices (x, y, z each) goes. On return
// target[i] < 0 when vertex i is kept; otherwise target[i] is the index (< i) of the earliest
// kept vertex within `tolerance` of it, or of an earlier vertex at the same position, which
// leads there in turn. A vertex with a non-finite coordinate is always kept and
// nothing joins it; a negative or NaN tolerance keeps every vertex. `edgeLength`, the usual
// distance between neighbouring vertices (0 when unknown), only tunes the grid. Reports vertices
// done to `progress` at coarse steps. Expected linear time, however densely the vertices crowd.
// Working memory besides `target`: a power-of-two table of ints at most half full of occupied
// cells (at most 80% when nearly every vertex has a cell of its own), a second one as large at
// most where cells crowd, and a fixed 128 KiB cache of recent positions.
void findMergeTargets(const float* xyz, int count, float tolerance, double edgeLength, int* target,
                      znUtil::Progress& progress);

} // namespace znGeom::detail
#pragma GCC visibility pop
