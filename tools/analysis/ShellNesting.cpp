#include "ShellNesting.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <tuple>
#include <utility>
#include <vector>

#include <znGeom/CompactMesh.h>

#include "ExactPredicates.h"

namespace stlio {

namespace {

using detail::orient2d;
using detail::orient3d;

constexpr std::uint32_t none = std::numeric_limits<std::uint32_t>::max();

struct Box {
    std::array<float, 3> lower{std::numeric_limits<float>::infinity(),
                               std::numeric_limits<float>::infinity(),
                               std::numeric_limits<float>::infinity()};
    std::array<float, 3> upper{-std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity()};

    void add(const float* p) noexcept {
        for (int k = 0; k < 3; ++k) {
            lower[k] = std::min(lower[k], p[k]);
            upper[k] = std::max(upper[k], p[k]);
        }
    }
    bool holds(const Box& inner) const noexcept {
        for (int k = 0; k < 3; ++k)
            if (inner.lower[k] < lower[k] || inner.upper[k] > upper[k])
                return false;
        return true;
    }
};

// The rays run from the tested point towards +x, the point moved first by (0, e, e^2) for an
// infinitely small e: a moved ray meets no edge and no vertex and runs in no triangle's plane,
// and the point, on no surface it is tested against, stays on the side of each it was on.

// The sign of (b - a) x (q - a) in (y, z) with q so moved: where the exact value is zero, the
// sign of its first term in e that is not, -(b_z - a_z) e then (b_y - a_y) e^2. Zero only where
// a and b have the same y and z. Swapping a and b turns the sign, as for any orientation, so
// the two triangles of an edge agree on which side of it the moved point lies.
int orientYzMoved(const float* a, const float* b, const float* q) noexcept {
    const int sign = orient2d(a, b, q, 1, 2);
    if (sign != 0)
        return sign;
    if (b[2] != a[2])
        return b[2] > a[2] ? -1 : 1;
    return (b[1] > a[1]) - (b[1] < a[1]);
}

// Whether the moved ray from q crosses the triangle abc. Its plane is met ahead of q when q is
// on the side of it opposite the side the triangle's normal's x points to.
bool crossesRay(const float* a, const float* b, const float* c, const float* q) noexcept {
    const int facing = orient2d(a, b, c, 1, 2); // the sign of the normal's x
    if (facing == 0)
        return false; // edge-on to the ray: the moved ray misses it
    if (orientYzMoved(a, b, q) != facing || orientYzMoved(b, c, q) != facing ||
        orientYzMoved(c, a, q) != facing)
        return false;
    return orient3d(a, b, c, q) == -facing;
}

// q on the closed segment ab: on its line and in its box.
bool onSegment(const float* a, const float* b, const float* q) noexcept {
    for (int k = 0; k < 3; ++k)
        if (q[k] < std::min(a[k], b[k]) || q[k] > std::max(a[k], b[k]))
            return false;
    return orient2d(a, b, q, 1, 2) == 0 && orient2d(a, b, q, 2, 0) == 0 &&
           orient2d(a, b, q, 0, 1) == 0;
}

// q on the closed triangle abc: in its plane and, seen along an axis the triangle is not
// edge-on to, inside it or on its border. A triangle flat on a line is its longest side.
bool onTriangle(const float* a, const float* b, const float* c, const float* q) noexcept {
    if (orient3d(a, b, c, q) != 0)
        return false;
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        const int facing = orient2d(a, b, c, i, j);
        if (facing != 0)
            return orient2d(a, b, q, i, j) != -facing && orient2d(b, c, q, i, j) != -facing &&
                   orient2d(c, a, q, i, j) != -facing;
    }
    return onSegment(a, b, q) || onSegment(b, c, q) || onSegment(c, a, q);
}

// A point tested against one shell: where it lies, once all the shell's triangles are seen.
struct Query {
    const float* point;
    bool onSurface = false;
    bool odd = false; // crossings counted so far
};

// The points tested against one shell, filed in a grid over their (y, z) so that each of the
// shell's triangles visits only the points its box in (y, z) could hold.
class QueryGrid {
public:
    QueryGrid(std::vector<Query>& queries, std::size_t first, std::size_t last) {
        const std::size_t count = last - first;
        side = static_cast<int>(
            std::clamp(std::ceil(std::sqrt(static_cast<double>(count))), 1.0, 1024.0));
        for (std::size_t q = first; q < last; ++q)
            for (int k = 0; k < 2; ++k) {
                lower[k] = std::min(lower[k], queries[q].point[k + 1]);
                upper[k] = std::max(upper[k], queries[q].point[k + 1]);
            }
        for (int k = 0; k < 2; ++k) {
            const double extent = static_cast<double>(upper[k]) - lower[k];
            scale[k] = extent > 0 ? side / extent : 0.0;
        }
        std::vector<std::uint32_t> cellOf(count);
        start.assign(static_cast<std::size_t>(side) * side + 1, 0);
        for (std::size_t q = first; q < last; ++q) {
            const float* p = queries[q].point;
            cellOf[q - first] = cell(cellAt(p[1], 0), cellAt(p[2], 1));
            ++start[cellOf[q - first] + 1];
        }
        for (std::size_t c = 1; c < start.size(); ++c)
            start[c] += start[c - 1];
        entries.resize(count);
        std::vector<std::size_t> fill(start.begin(), start.end() - 1);
        for (std::size_t q = first; q < last; ++q)
            entries[fill[cellOf[q - first]]++] = &queries[q];
    }

    // Calls `visit(query)` for every query whose cell the box [y0, y1] x [z0, z1] meets; the
    // cells of the points in the box are among those, a cell being monotone in its coordinate.
    template <typename Visit>
    void forEachNear(float y0, float y1, float z0, float z1, Visit&& visit) const {
        if (y1 < lower[0] || y0 > upper[0] || z1 < lower[1] || z0 > upper[1])
            return;
        const int cy1 = cellAt(y1, 0), cz0 = cellAt(z0, 1), cz1 = cellAt(z1, 1);
        for (int cy = cellAt(y0, 0); cy <= cy1; ++cy)
            for (int cz = cz0; cz <= cz1; ++cz) {
                const std::uint32_t c = cell(cy, cz);
                for (std::size_t e = start[c]; e < start[c + 1]; ++e)
                    visit(*entries[e]);
            }
    }

private:
    int cellAt(float v, int k) const noexcept {
        const double at = std::floor((static_cast<double>(v) - lower[k]) * scale[k]);
        return static_cast<int>(std::clamp(at, 0.0, side - 1.0));
    }
    std::uint32_t cell(int cy, int cz) const noexcept {
        return static_cast<std::uint32_t>(cy) * static_cast<std::uint32_t>(side) +
               static_cast<std::uint32_t>(cz);
    }

    int side = 1;
    float lower[2] = {std::numeric_limits<float>::infinity(),
                      std::numeric_limits<float>::infinity()};
    float upper[2] = {-std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()};
    double scale[2] = {0.0, 0.0};
    std::vector<std::size_t> start; // per cell, its first entry
    std::vector<Query*> entries;
};

// A pair of shells (by their index among those taking part) where the outer's box holds the
// inner's, and the inner's corners to try next.
struct Pair {
    std::uint32_t outer;
    std::uint32_t inner;
    std::uint64_t next = 0;  // the inner shell's first corner not yet tried
    std::uint64_t batch = 1; // how many to try in the next pass
    std::size_t firstQuery = 0, lastQuery = 0;
};

// The depths of the shells taking part, among them.
class Nester {
public:
    Nester(const znGeom::CompactMesh& mesh, const MeshMeasures& measures,
           const std::vector<std::uint32_t>& shellOf, const std::vector<std::uint32_t>& taking)
        : xyz(mesh.getVerticesRaw()), corners(mesh.getTrianglesRaw()), measures(measures),
          shellOf(shellOf), taking(taking), slotOf(measures.shells.size(), none),
          boxes(taking.size()) {
        for (std::size_t slot = 0; slot < taking.size(); ++slot)
            slotOf[taking[slot]] = static_cast<std::uint32_t>(slot);
    }

    // The depth and innermost container of each shell taking part, by its slot.
    void run(std::vector<long long>& depth, std::vector<std::uint32_t>& outer) {
        measureBoxes();
        std::vector<Pair> pairs = heldPairs();
        depth.assign(boxes.size(), 0);
        outer.assign(boxes.size(), none);
        if (pairs.empty())
            return;
        listTriangles(pairs);
        std::vector<std::pair<std::uint32_t, std::uint32_t>> inside; // (outer, inner)
        while (!pairs.empty())
            testPairs(pairs, inside);
        for (const auto& [o, i] : inside)
            ++depth[i];
        // The innermost container is the deepest; shells that cross may leave ties, and the
        // first in order then wins.
        for (const auto& [o, i] : inside)
            if (outer[i] == none || depth[o] > depth[outer[i]] ||
                (depth[o] == depth[outer[i]] && o < outer[i]))
                outer[i] = o;
    }

private:
    const float* point(int vertex) const noexcept {
        return xyz + 3 * static_cast<std::ptrdiff_t>(vertex);
    }

    // The box of each shell taking part, over its triangles' corners. A shell's triangles
    // mostly come in runs: each run's box is kept apart, each triangle's corners taken
    // together into it, and added to its shell's at the run's end.
    void measureBoxes() {
        const std::size_t numTriangles = shellOf.size();
        std::uint32_t runShell = noShell;
        float lower[3], upper[3];
        auto endRun = [&] {
            if (runShell == noShell || slotOf[runShell] == none)
                return;
            Box& box = boxes[slotOf[runShell]];
            box.add(lower);
            box.add(upper);
        };
        for (std::size_t t = 0; t < numTriangles; ++t) {
            const std::uint32_t shell = shellOf[t];
            if (shell != runShell) {
                endRun();
                runShell = shell;
                for (int k = 0; k < 3; ++k) {
                    lower[k] = std::numeric_limits<float>::infinity();
                    upper[k] = -std::numeric_limits<float>::infinity();
                }
            }
            if (shell == noShell || slotOf[shell] == none)
                continue;
            const float *a = point(corners[3 * t]), *b = point(corners[3 * t + 1]),
                        *c = point(corners[3 * t + 2]);
            for (int k = 0; k < 3; ++k) {
                lower[k] = std::min(lower[k], std::min(std::min(a[k], b[k]), c[k]));
                upper[k] = std::max(upper[k], std::max(std::max(a[k], b[k]), c[k]));
            }
        }
        endRun();
    }

    // Every pair where one box holds the other, from a tree of the boxes: each node holds a
    // run of them and the box around them, split across its longest side, so that the tree
    // adapts to where the shells are. Each box is looked for down the nodes whose box holds
    // it: a few paths, unless many boxes hold it.
    std::vector<Pair> heldPairs() const {
        std::vector<Entry> entries(boxes.size());
        for (std::size_t s = 0; s < entries.size(); ++s)
            entries[s] = {boxes[s], static_cast<std::uint32_t>(s)};
        std::vector<Node> nodes;
        nodes.reserve(entries.size());
        std::vector<Entry> scratch(entries.size());
        buildNode(entries, scratch, 0, entries.size(), nodes);

        std::vector<Pair> pairs;
        std::vector<std::uint32_t> stack;
        for (std::uint32_t inner = 0; inner < boxes.size(); ++inner) {
            const Box& box = boxes[inner];
            stack.assign(1, 0);
            while (!stack.empty()) {
                const Node& node = nodes[stack.back()];
                stack.pop_back();
                if (!node.box.holds(box))
                    continue;
                if (node.count == 0) {
                    stack.push_back(node.left);
                    stack.push_back(node.left + 1);
                    continue;
                }
                for (std::uint32_t at = node.first; at < node.first + node.count; ++at)
                    if (entries[at].slot != inner && entries[at].box.holds(box))
                        pairs.push_back({entries[at].slot, inner});
            }
        }
        std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) {
            return std::tie(a.outer, a.inner) < std::tie(b.outer, b.inner);
        });
        return pairs;
    }

    // A box in the tree, with its slot.
    struct Entry {
        Box box;
        std::uint32_t slot;

        double centre(int axis) const noexcept {
            return static_cast<double>(box.lower[axis]) + box.upper[axis];
        }
    };

    // A node of the tree of boxes: a leaf holds entries[first, first + count); any other node
    // has its two children at left and left + 1.
    struct Node {
        Box box;
        std::uint32_t first = 0, count = 0;
        std::uint32_t left = 0;
    };
    static constexpr std::size_t leafSize = 4;
    // From this depth on the nodes split at the median only: every further level halves them.
    static constexpr int middleSplitDepth = 48;

    // Fills nodes[at] for entries[lo, hi), and its children after it; `scratch` is as long as
    // `entries`.
    void buildNode(std::vector<Entry>& entries, std::vector<Entry>& scratch, std::size_t lo,
                   std::size_t hi, std::vector<Node>& nodes, std::size_t at = 0,
                   int depth = 0) const {
        if (at == nodes.size())
            nodes.emplace_back();
        Box box;
        for (std::size_t e = lo; e < hi; ++e) {
            box.add(entries[e].box.lower.data());
            box.add(entries[e].box.upper.data());
        }
        nodes[at].box = box;
        if (hi - lo <= leafSize) {
            nodes[at].first = static_cast<std::uint32_t>(lo);
            nodes[at].count = static_cast<std::uint32_t>(hi - lo);
            return;
        }
        // Across the node's longest side at its middle, the boxes by their centres (both
        // doubled); at the median where that leaves a side empty (centres that coincide) or
        // the tree grows deep (boxes ever smaller towards one place). The partition writes
        // each entry to one end or the other without a branch: which way a centre falls is
        // not to be predicted.
        int axis = 0;
        for (int k = 1; k < 3; ++k)
            if (static_cast<double>(box.upper[k]) - box.lower[k] >
                static_cast<double>(box.upper[axis]) - box.lower[axis])
                axis = k;
        std::size_t mid = lo;
        if (depth < middleSplitDepth) {
            const double middle = static_cast<double>(box.lower[axis]) + box.upper[axis];
            std::size_t high = hi;
            for (std::size_t e = lo; e < hi; ++e) {
                const bool below = entries[e].centre(axis) < middle;
                scratch[below ? mid : high - 1] = entries[e];
                mid += below;
                high -= !below;
            }
            std::copy(scratch.begin() + static_cast<std::ptrdiff_t>(lo),
                      scratch.begin() + static_cast<std::ptrdiff_t>(hi),
                      entries.begin() + static_cast<std::ptrdiff_t>(lo));
        }
        if (mid == lo || mid == hi) {
            mid = lo + (hi - lo) / 2;
            std::nth_element(entries.begin() + static_cast<std::ptrdiff_t>(lo),
                             entries.begin() + static_cast<std::ptrdiff_t>(mid),
                             entries.begin() + static_cast<std::ptrdiff_t>(hi),
                             [axis](const Entry& a, const Entry& b) {
                                 const double ca = a.centre(axis), cb = b.centre(axis);
                                 return ca < cb || (ca == cb && a.slot < b.slot);
                             });
        }
        const std::size_t left = nodes.size();
        nodes[at].left = static_cast<std::uint32_t>(left);
        nodes.emplace_back();
        nodes.emplace_back();
        buildNode(entries, scratch, lo, mid, nodes, left, depth + 1);
        buildNode(entries, scratch, mid, hi, nodes, left + 1, depth + 1);
    }

    // The triangles of each shell in a pair, grouped by shell in index order.
    void listTriangles(const std::vector<Pair>& pairs) {
        std::vector<unsigned char> listed(boxes.size(), 0);
        for (const Pair& pair : pairs)
            listed[pair.outer] = listed[pair.inner] = 1;
        firstTriangle.assign(boxes.size() + 1, 0);
        for (std::size_t slot = 0; slot < boxes.size(); ++slot)
            firstTriangle[slot + 1] =
                firstTriangle[slot] +
                (listed[slot] ? static_cast<std::size_t>(measures.shells[taking[slot]].triangles)
                              : 0);
        triangles.resize(firstTriangle.back());
        std::vector<std::size_t> fill(firstTriangle.begin(), firstTriangle.end() - 1);
        const std::size_t numTriangles = shellOf.size();
        for (std::size_t t = 0; t < numTriangles; ++t) {
            const std::uint32_t slot = slotOfTriangle(t);
            if (slot != none && listed[slot])
                triangles[fill[slot]++] = static_cast<std::uint32_t>(t);
        }
    }

    std::uint32_t slotOfTriangle(std::size_t t) const noexcept {
        const std::uint32_t shell = shellOf[t];
        return shell == noShell ? none : slotOf[shell];
    }

    // One pass: each pair's next batch of inner corners tested against its outer shell, every
    // outer shell's triangles read once for all the points tested against it. A pair is
    // settled by its first corner off the outer surface, or as not inside when every corner is
    // on it; the others try twice as many corners in the next pass, so that a pair takes at
    // most a logarithmic number of passes and tests at most twice its corners.
    void testPairs(std::vector<Pair>& pairs,
                   std::vector<std::pair<std::uint32_t, std::uint32_t>>& inside) {
        std::vector<Query> queries;
        for (Pair& pair : pairs) {
            const std::uint64_t innerCorners =
                3 * static_cast<std::uint64_t>(firstTriangle[pair.inner + 1] -
                                               firstTriangle[pair.inner]);
            const std::uint64_t end = std::min(innerCorners, pair.next + pair.batch);
            pair.firstQuery = queries.size();
            for (std::uint64_t corner = pair.next; corner < end; ++corner) {
                const std::uint32_t t = triangles[firstTriangle[pair.inner] + corner / 3];
                queries.push_back({point(corners[3 * static_cast<std::size_t>(t) + corner % 3])});
            }
            pair.lastQuery = queries.size();
            pair.next = end;
        }
        // The pairs are in order of their outer shell, so are the queries.
        for (std::size_t first = 0; first < pairs.size();) {
            std::size_t last = first;
            while (last < pairs.size() && pairs[last].outer == pairs[first].outer)
                ++last;
            locate(pairs[first].outer, queries, pairs[first].firstQuery, pairs[last - 1].lastQuery);
            first = last;
        }
        std::size_t kept = 0;
        for (Pair& pair : pairs) {
            const Query* settled = nullptr;
            for (std::size_t q = pair.firstQuery; q < pair.lastQuery && !settled; ++q)
                if (!queries[q].onSurface)
                    settled = &queries[q];
            const std::uint64_t innerCorners =
                3 * static_cast<std::uint64_t>(firstTriangle[pair.inner + 1] -
                                               firstTriangle[pair.inner]);
            if (settled) {
                if (settled->odd)
                    inside.emplace_back(pair.outer, pair.inner);
            } else if (pair.next < innerCorners) {
                pair.batch *= 2;
                pairs[kept++] = pair;
            }
        }
        pairs.resize(kept);
    }

    // Where each of queries[first, last) lies against the shell in `slot`.
    void locate(std::uint32_t slot, std::vector<Query>& queries, std::size_t first,
                std::size_t last) const {
        const QueryGrid grid(queries, first, last);
        for (std::size_t at = firstTriangle[slot]; at < firstTriangle[slot + 1]; ++at) {
            const int* tri = corners + 3 * static_cast<std::size_t>(triangles[at]);
            const float *a = point(tri[0]), *b = point(tri[1]), *c = point(tri[2]);
            const float y0 = std::min({a[1], b[1], c[1]}), y1 = std::max({a[1], b[1], c[1]});
            const float z0 = std::min({a[2], b[2], c[2]}), z1 = std::max({a[2], b[2], c[2]});
            const float x0 = std::min({a[0], b[0], c[0]}), x1 = std::max({a[0], b[0], c[0]});
            grid.forEachNear(y0, y1, z0, z1, [&](Query& query) {
                const float* q = query.point;
                // A triangle wholly behind the point, or beside the ray, is never crossed.
                if (query.onSurface || q[0] > x1 || q[1] < y0 || q[1] > y1 || q[2] < z0 ||
                    q[2] > z1)
                    return;
                if (q[0] >= x0 && onTriangle(a, b, c, q))
                    query.onSurface = true;
                else if (crossesRay(a, b, c, q))
                    query.odd = !query.odd;
            });
        }
    }

    const float* xyz;
    const int* corners;
    const MeshMeasures& measures;
    const std::vector<std::uint32_t>& shellOf;
    const std::vector<std::uint32_t>& taking; // per slot, its shell
    std::vector<std::uint32_t> slotOf;      // per shell: its index among those taking part, or none
    std::vector<Box> boxes;                 // per slot
    std::vector<std::size_t> firstTriangle; // per slot, into `triangles`: none for one in no pair
    std::vector<std::uint32_t> triangles;
};

} // namespace

MeshNesting nestShells(const znGeom::CompactMesh& mesh, const MeshMeasures& measures,
                       const std::vector<std::uint32_t>& shellOf) {
    MeshNesting nesting;
    nesting.shells.resize(measures.shells.size());
    if (!measures.finite())
        return nesting;
    std::vector<std::uint32_t> taking;
    for (std::size_t s = 0; s < measures.shells.size(); ++s) {
        const EdgeCensus& census = measures.shells[s].census;
        if (census.closed() && census.consistent())
            taking.push_back(static_cast<std::uint32_t>(s));
    }
    nesting.shellsTakingPart = static_cast<long long>(taking.size());

    std::vector<long long> depth(taking.size(), 0);
    std::vector<std::uint32_t> outer(taking.size(), none);
    if (taking.size() >= 2)
        Nester(mesh, measures, shellOf, taking).run(depth, outer);

    for (std::size_t slot = 0; slot < taking.size(); ++slot) {
        ShellNesting& shell = nesting.shells[taking[slot]];
        shell.depth = depth[slot];
        shell.outer = outer[slot] == none ? noShell : taking[outer[slot]];
        const double volume = measures.shells[taking[slot]].signedVolume;
        const bool even = shell.depth % 2 == 0;
        shell.turn = even ? volume < 0 : volume > 0;
        nesting.shellsTurned += shell.turn;
        nesting.volume += even ? std::fabs(volume) : -std::fabs(volume);
    }
    return nesting;
}

std::vector<unsigned char> turnedTriangles(const MeshNesting& nesting,
                                           const std::vector<std::uint32_t>& shellOf) {
    std::vector<unsigned char> turned;
    if (nesting.shellsTurned == 0)
        return turned;
    turned.resize(shellOf.size());
    for (std::size_t t = 0; t < shellOf.size(); ++t)
        turned[t] = shellOf[t] != noShell && nesting.shells[shellOf[t]].turn;
    return turned;
}

void applyNesting(const MeshNesting& nesting, MeshMeasures& measures) {
    measures.nested = true;
    measures.partVolume = nesting.volume;
    measures.shellsTurned = nesting.shellsTurned;
    measures.voidsTurned = 0;
    for (std::size_t s = 0; s < measures.shells.size() && s < nesting.shells.size(); ++s) {
        ShellMeasures& shell = measures.shells[s];
        shell.depth = nesting.shells[s].depth;
        shell.turn = nesting.shells[s].turn;
        measures.voidsTurned += shell.turn && shell.isVoid();
    }
}

MeshMeasures measureNestedMesh(const znGeom::CompactMesh& mesh,
                               std::vector<std::uint32_t>& shellOf) {
    MeshMeasures measures = measureMesh(mesh, shellOf);
    applyNesting(nestShells(mesh, measures, shellOf), measures);
    return measures;
}

MeshMeasures measureNestedMesh(const znGeom::CompactMesh& mesh, std::vector<std::uint32_t>& shellOf,
                               std::vector<OddMeshEdge>& oddEdges) {
    MeshMeasures measures = measureMesh(mesh, shellOf, oddEdges);
    applyNesting(nestShells(mesh, measures, shellOf), measures);
    return measures;
}

} // namespace stlio
