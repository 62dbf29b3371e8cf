#include <znGeom/CompactMesh.h>
#include <znGeom/MeshAdjTris.h>
#include <znGeom/MeshAlgorithms.h>
#include <znGeom/MeshStats.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "MeshPass.h"

namespace znGeom {

namespace {

// A triangle seen from its lowest vertex: the other two, sorted, and its index.
struct Rest {
    int mid, high, triangle;
};

// Rows with more candidates than this are sorted rather than compared pairwise.
constexpr std::size_t pairwiseLimit = 8;

// True when the table's rows can be walked without leaving its arrays or the mesh's triangles.
// The entries themselves are checked as they are read.
bool fitsMesh(const MeshAdjTris& table, const CompactMesh& mesh) {
    const std::vector<int>& offsets = table.offsets;
    const auto numVertices = static_cast<std::size_t>(mesh.getNumVertices());
    if (table.numTriangles != mesh.getNumTriangles() || offsets.size() != numVertices + 1 ||
        offsets[0] != 0 || static_cast<std::size_t>(offsets.back()) != table.triangles.size())
        return false;
    for (std::size_t v = 0; v < numVertices; ++v)
        if (offsets[v + 1] < offsets[v])
            return false;
    return true;
}

// Adds the later of every pair of candidates with the same other two vertices to `duplicate`
// (a triangle may be added more than once). Adds the comparisons made to `probes`.
void markRepeats(std::vector<Rest>& rests, std::vector<int>& duplicate, std::int64_t& probes) {
    const std::size_t n = rests.size();
    if (n <= pairwiseLimit) {
        probes += std::int64_t(n * (n - 1) / 2);
        for (std::size_t i = 1; i < n; ++i)
            for (std::size_t j = 0; j < i; ++j)
                if (rests[i].mid == rests[j].mid && rests[i].high == rests[j].high &&
                    rests[i].triangle != rests[j].triangle)
                    duplicate.push_back(std::max(rests[i].triangle, rests[j].triangle));
        return;
    }
    // A vertex shared by very many triangles: sort so that repeats lie side by side.
    std::int64_t compared = 0;
    std::sort(rests.begin(), rests.end(), [&compared](const Rest& a, const Rest& b) {
        ++compared;
        if (a.mid != b.mid)
            return a.mid < b.mid;
        if (a.high != b.high)
            return a.high < b.high;
        return a.triangle < b.triangle;
    });
    probes += compared + std::int64_t(n);
    for (std::size_t i = 1, first = 0; i < n; ++i) {
        if (rests[i].mid != rests[first].mid || rests[i].high != rests[first].high)
            first = i;
        else if (rests[i].triangle != rests[first].triangle)
            duplicate.push_back(rests[i].triangle);
    }
}

void removeWithTable(CompactMesh& mesh, const MeshAdjTris& table) {
    const int numVertices = mesh.getNumVertices();
    const int numTriangles = mesh.getNumTriangles();
    int* triangles = mesh.getTrianglesRaw();

    // The duplicates found, rather than a flag per triangle: most meshes have none, and then
    // the triangles are neither scanned again nor moved (BM_RemoveDuplicateTris, median of 9
    // interleaved rounds: 1M facets 26.6 ms against 30.4, 10M 221 against 262).
    std::vector<int> duplicate;
    std::vector<Rest> rests; // reused for every row
    std::int64_t probes = 0;
    for (int v = 0; v < numVertices; ++v) {
        // Each triangle is looked at from its lowest vertex only, so it is compared once. The
        // corners are only compared, never used to reach memory, so they need no range check.
        rests.clear();
        probes += table.end(v) - table.begin(v);
        for (const int* it = table.begin(v); it != table.end(v); ++it) {
            const int t = *it;
            if (static_cast<unsigned>(t) >= static_cast<unsigned>(numTriangles))
                continue;
            const int* c = detail::cornersOf(triangles, t);
            const int a = c[0], b = c[1], d = c[2];
            if (std::min(a, std::min(b, d)) != v)
                continue;
            // With v the lowest, the other two are the rest in order.
            const int x = a == v ? b : a, y = a == v ? d : (b == v ? d : b);
            rests.push_back({std::min(x, y), std::max(x, y), t});
        }
        if (rests.size() > 1)
            markRepeats(rests, duplicate, probes);
    }

    std::sort(duplicate.begin(), duplicate.end());
    duplicate.erase(std::unique(duplicate.begin(), duplicate.end()), duplicate.end());
    // The triangles before the first duplicate stay where they are.
    int kept = duplicate.empty() ? numTriangles : duplicate.front();
    for (std::size_t d = 0; d < duplicate.size(); ++d) {
        const int end = d + 1 < duplicate.size() ? duplicate[d + 1] : numTriangles;
        for (int t = duplicate[d] + 1; t < end; ++t, ++kept)
            std::copy_n(detail::cornersOf(triangles, t), 3, detail::cornersOf(triangles, kept));
    }
    mesh.resizeTriangleArray(kept);
    MeshAlgorithmStats& stats = meshAlgorithmStats();
    stats.duplicatesRemoved += numTriangles - kept;
    stats.duplicateProbes += probes;
}

} // namespace

void meshRemoveDuplicateTris(CompactMesh& mesh, const MeshAdjTris& table) {
    if (fitsMesh(table, mesh)) {
        removeWithTable(mesh, table);
        return;
    }
    // A table of another mesh cannot be walked safely: use one of this mesh instead.
    MeshAdjTris own;
    meshAdjTris(mesh, own);
    removeWithTable(mesh, own);
}

} // namespace znGeom
