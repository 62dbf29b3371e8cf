#include "RenumberTriangles.h"

#include <cstddef>

#include <znBase/Progress.h>

namespace znGeom::detail {

int renumberTriangles(int* triangles, int count, const int* newIndex, int numVertices,
                      znUtil::Progress& progress, long long done) {
    const auto limit = static_cast<unsigned>(numVertices);
    int kept = 0;
    for (int t = 0; t < count; ++t) {
        if ((t & 0xFFFF) == 0)
            progress.update(done + t);
        const int* in = triangles + static_cast<std::size_t>(t) * 3;
        // Unsigned comparison catches negative indices too.
        if (static_cast<unsigned>(in[0]) >= limit || static_cast<unsigned>(in[1]) >= limit ||
            static_cast<unsigned>(in[2]) >= limit)
            continue;
        const int a = newIndex[in[0]], b = newIndex[in[1]], c = newIndex[in[2]];
        if (a < 0 || b < 0 || c < 0 || a == b || b == c || a == c)
            continue;
        int* out = triangles + static_cast<std::size_t>(kept) * 3;
        out[0] = a;
        out[1] = b;
        out[2] = c;
        ++kept;
    }
    return kept;
}

} // namespace znGeom::detail
