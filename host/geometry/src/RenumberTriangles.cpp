#include "RenumberTriangles.h"

#include "MeshPass.h"

namespace znGeom::detail {

int renumberTriangles(int* triangles, int count, const int* newIndex, int numVertices,
                      znUtil::Progress& progress, long long done) {
    int kept = 0;
    for (int t = 0; t < count; ++t) {
        reportAtStep(progress, t, done);
        const int* in = cornersOf(triangles, t);
        if (!cornersInRange(in, numVertices))
            continue;
        const int a = newIndex[in[0]], b = newIndex[in[1]], c = newIndex[in[2]];
        if (a < 0 || b < 0 || c < 0 || repeatsCorner(a, b, c))
            continue;
        int* out = cornersOf(triangles, kept);
        out[0] = a;
        out[1] = b;
        out[2] = c;
        ++kept;
    }
    return kept;
}

} // namespace znGeom::detail
