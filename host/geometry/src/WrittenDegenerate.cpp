/*
 * Counts triangles that are already degenerate as written, testing corner indices first and
 * positions only on request.
 */
#include "WrittenDegenerate.h"

#include <cstddef>

#include "MergeCells.h"
#include "MeshPass.h"

namespace znGeom::detail {

std::int64_t writtenDegenerateTriangles(const float* xyz, int numVertices, const int* triangles,
                                        int count, bool equalPositionsMerge) {
    // Widened before multiplying: vertex 800,000,000 has offset 2,400,000,000, too large for a
    // 32-bit int.
    const auto at = [xyz](int v) { return xyz + static_cast<std::size_t>(v) * 3; };
    // A vertex with a coordinate that is not finite joins nothing, so only finite ones count.
    const auto equalFinite = [&](int a, int b) {
        return samePosition(at(a), at(b)) && isFinite(at(a));
    };
    std::int64_t written = 0;
    for (int t = 0; t < count; ++t) {
        const int* c = cornersOf(triangles, t);
        // Must precede the position tests, since at() does not check its index.
        if (!cornersInRange(c, numVertices))
            continue;
        const int a = c[0], b = c[1], d = c[2];
        // Adds 0 or 1, so a triangle with several coinciding pairs counts once.
        written +=
            repeatsCorner(a, b, d) ||
            (equalPositionsMerge && (equalFinite(a, b) || equalFinite(b, d) || equalFinite(a, d)));
    }
    return written;
}

} // namespace znGeom::detail
