// Degenerate triangles whose corners are three vertices but which have no area: a corner on
// (or within rounding of) the opposite edge. A cap, whose corner lies inside its longest edge,
// goes by flipping that edge with the triangle across it: the two triangles made cover the
// neighbour exactly, so the surface stays as it was. A needle, whose two corners coincide, goes
// by collapsing its shortest edge onto one end.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numeric>

#include "EdgeTable.h"
#include "RepairSteps.h"

namespace stlio::repair {

namespace {

// A height this small against the longest edge is rounding, not shape.
constexpr double flatness = 1e-5;

const float* at(const RepairMesh& mesh, int v) {
    return mesh.vertices.data() + 3 * static_cast<std::size_t>(v);
}

double length2(const float* a, const float* b) {
    const double x = double(a[0]) - b[0], y = double(a[1]) - b[1], z = double(a[2]) - b[2];
    return x * x + y * y + z * z;
}

// Whether the triangle has no area: its height a rounding of its longest edge (corners exactly
// on one line give a cross product of rounding alone, far below that).
bool flat(const float* a, const float* b, const float* c) {
    const double u[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
    const double w[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
    const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                         u[0] * w[1] - u[1] * w[0]};
    const double cross = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    const double longest = std::max({length2(a, b), length2(b, c), length2(c, a)});
    return cross <= flatness * longest;
}

} // namespace

std::optional<Proposal> removeDegenerate(const RepairMesh& mesh, Guard& guard,
                                         DegenerateCounts& counts, std::size_t from) {
    const std::size_t triangleCount = mesh.triangles.size() / 3;
    std::vector<std::uint32_t> degenerate;
    for (auto t = static_cast<std::uint32_t>(from); t < triangleCount; ++t) {
        const int* c = mesh.triangles.data() + 3 * static_cast<std::size_t>(t);
        if (flat(at(mesh, c[0]), at(mesh, c[1]), at(mesh, c[2])))
            degenerate.push_back(t);
    }
    if (degenerate.empty())
        return std::nullopt;
    counts.found += static_cast<long long>(degenerate.size());
    const EdgeTable& edges = guard.edges();

    Proposal proposal;
    proposal.triangles = mesh.triangles;
    proposal.origin.resize(triangleCount);
    std::iota(proposal.origin.begin(), proposal.origin.end(), 0u);
    std::vector<unsigned char> touched(triangleCount, 0), dropped(triangleCount, 0);
    std::vector<int> moved(mesh.vertices.size() / 3);
    std::iota(moved.begin(), moved.end(), 0);
    bool changed = false;
    for (const std::uint32_t t : degenerate) {
        if (touched[t]) {
            ++counts.left;
            continue;
        }
        // The half-edges by length: the longest is flipped, the shortest collapsed.
        std::array<std::uint32_t, 3> side{3 * t, 3 * t + 1, 3 * t + 2};
        std::array<double, 3> len{};
        for (int k = 0; k < 3; ++k)
            len[k] = length2(at(mesh, cornerFrom(mesh.triangles, side[k])),
                             at(mesh, cornerTo(mesh.triangles, side[k])));
        const int longK = static_cast<int>(std::max_element(len.begin(), len.end()) - len.begin());
        const int shortK = static_cast<int>(std::min_element(len.begin(), len.end()) - len.begin());
        if (len[shortK] <= flatness * flatness * len[longK]) {
            // A needle: the ends of its shortest edge coincide. Both triangles of that edge go
            // and one end takes the other's place in the triangles around it.
            const std::uint32_t h = side[shortK];
            const std::uint32_t twin = edges.twin(h);
            if (twin == h || touched[twin / 3]) {
                ++counts.left;
                continue;
            }
            const int keep = cornerFrom(mesh.triangles, h), gone = cornerTo(mesh.triangles, h);
            if (moved[static_cast<std::size_t>(keep)] != keep ||
                moved[static_cast<std::size_t>(gone)] != gone) {
                ++counts.left;
                continue;
            }
            moved[static_cast<std::size_t>(gone)] = keep;
            touched[t] = touched[twin / 3] = 1;
            dropped[t] = dropped[twin / 3] = 1;
            ++counts.collapsed;
            changed = true;
            continue;
        }
        // A cap: flip its longest edge a-b with the triangle b-a-d across it.
        const std::uint32_t h = side[longK];
        const std::uint32_t twin = edges.twin(h);
        const int a = cornerFrom(mesh.triangles, h), b = cornerTo(mesh.triangles, h);
        const int c = mesh.triangles[3 * t + (longK + 2) % 3];
        const std::uint32_t n = twin / 3;
        if (twin == h || touched[n] || cornerFrom(mesh.triangles, twin) != b) {
            ++counts.left;
            continue;
        }
        const int d = mesh.triangles[3 * n + (twin % 3 + 2) % 3];
        if (d == c || edges.joined(c, d)) {
            ++counts.left;
            continue;
        }
        int* pt = proposal.triangles.data() + 3 * static_cast<std::size_t>(t);
        int* pn = proposal.triangles.data() + 3 * static_cast<std::size_t>(n);
        pt[0] = a, pt[1] = d, pt[2] = c;
        pn[0] = d, pn[1] = b, pn[2] = c;
        touched[t] = touched[n] = 1;
        ++counts.flipped;
        changed = true;
    }
    if (!changed)
        return std::nullopt;
    Proposal out;
    for (std::uint32_t t = 0; t < triangleCount; ++t) {
        if (dropped[t])
            continue;
        const int* c = proposal.triangles.data() + 3 * static_cast<std::size_t>(t);
        const int a = moved[static_cast<std::size_t>(c[0])],
                  b = moved[static_cast<std::size_t>(c[1])],
                  d = moved[static_cast<std::size_t>(c[2])];
        if (a == b || b == d || a == d)
            continue;
        out.add(a, b, d, t);
    }
    return out;
}

} // namespace stlio::repair
