#pragma once

// The vertex merge rule written out as plainly as possible, the slow way, for the merge's tests
// and its fuzz target to compare the fast merge with.

#include <cmath>
#include <vector>

namespace stltest {

struct MergeOracle {
    std::vector<int> kept;      // the original index of each kept vertex, in order
    std::vector<int> triangles; // three kept-vertex numbers per triangle that survives
    // Some distance lies so close to the tolerance (or the tolerance is -0.0) that another
    // precision could decide it the other way: compare invariants only, not the exact result.
    bool borderline = false;
};

inline bool finitePoint(const float* p) {
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

// Each vertex, in order, joins the earliest kept vertex whose squared distance (in double) is at
// most the squared tolerance, else it is kept; a vertex with a non-finite coordinate is kept
// alone, and a negative or NaN tolerance joins nothing. Each triangle takes its corners' kept
// vertices; one with an index out of range or two corners on one kept vertex goes.
inline MergeOracle bruteForceMerge(const float* xyz, int numVertices, const int* corners,
                                   int numTriangles, float tolerance) {
    MergeOracle out;
    out.borderline = tolerance == 0 && std::signbit(tolerance);
    const double tol = tolerance;
    const bool joins = tolerance >= 0;
    const bool checkBorder = std::isfinite(tol) && tol > 0;
    std::vector<int> target(static_cast<std::size_t>(numVertices));
    for (int v = 0; v < numVertices; ++v) {
        const float* p = xyz + 3 * v;
        int joined = -1;
        if (joins && finitePoint(p)) {
            for (std::size_t k = 0; k < out.kept.size() && joined < 0; ++k) {
                const float* q = xyz + 3 * out.kept[k];
                if (!finitePoint(q))
                    continue;
                double d2 = 0;
                for (int c = 0; c < 3; ++c)
                    d2 += (double(p[c]) - double(q[c])) * (double(p[c]) - double(q[c]));
                if (checkBorder && std::fabs(std::sqrt(d2) - tol) <= 1e-5 * tol)
                    out.borderline = true;
                if (d2 <= tol * tol)
                    joined = static_cast<int>(k);
            }
        }
        if (joined < 0) {
            joined = static_cast<int>(out.kept.size());
            out.kept.push_back(v);
        }
        target[static_cast<std::size_t>(v)] = joined;
    }
    for (int t = 0; t < numTriangles; ++t) {
        int corner[3];
        bool inRange = true;
        for (int c = 0; c < 3; ++c) {
            const int i = corners[3 * t + c];
            inRange = inRange && i >= 0 && i < numVertices;
            corner[c] = inRange ? target[static_cast<std::size_t>(i)] : -1;
        }
        if (inRange && corner[0] != corner[1] && corner[1] != corner[2] && corner[0] != corner[2])
            out.triangles.insert(out.triangles.end(), corner, corner + 3);
    }
    return out;
}

} // namespace stltest
