#include "RenumberTriangles.h"

#include "MeshPass.h"

namespace znGeom::detail {

int renumberTriangles(int* triangles, int count, const int* newIndex, int numVertices,
                      znUtil::Progress& progress, long long done) {
    int kept = 0;
    for (int t = 0; t < count; ++t) {
        reportAtStep(progress, t, done);
        const int* in = cornersOf(triangles, t);
        // Has to come before the lookups below, which would otherwise read outside newIndex.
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

bool isIdentitySoup(const int* triangles, int count, int numVertices) {
    if (static_cast<long long>(count) * 3 != numVertices)
        return false;
    // No early exit: a soup is read to its end anyway, and the loop stays a plain streaming read.
    // (Four indices at a time in SSE2 registers saved too little of the merge to keep a second
    // form of the loop.)
    bool same = true;
    for (int k = 0; k < numVertices; ++k)
        same &= triangles[k] == k;
    return same;
}

void renumberSoupTriangles(int* out, int count, const int* newIndex, znUtil::Progress& progress,
                           long long done, int& kept) {
    kept = 0;
    for (int t = 0; t < count; ++t) {
        reportAtStep(progress, t, done);
        const int* in = cornersOf(newIndex, t);
        const int a = in[0], b = in[1], c = in[2];
        if (a < 0 || b < 0 || c < 0 || repeatsCorner(a, b, c))
            continue;
        // With triangle 0 dropped, triangle 1 is read from entries 3 to 5 and written to 0 to 2.
        int* to = cornersOf(out, kept);
        to[0] = a;
        to[1] = b;
        to[2] = c;
        ++kept;
    }
}

} // namespace znGeom::detail
