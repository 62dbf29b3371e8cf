// Holes: each loop of boundary edges (edges used by one triangle) is traced around its
// vertices, split where it passes a vertex twice, and each simple loop of up to the bound's
// edges is closed by the triangulation of its vertices of least weight (dynamic programming
// over the loop's spans, cubic in its length): first the smallest worst fold between two
// triangles (the patch's own and the ones the loop borders), then the least area. No patch
// adds an edge the mesh already has, which would be used three times. A longer loop is closed
// by a fan from its centre where that fan lies flat enough over it (linear in its length), or
// else by clipping the ears of its projection (about quadratic).

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <unordered_map>
#include <vector>

#include "EdgeTable.h"
#include "RepairSteps.h"

namespace stlio::repair {

namespace {

using Vec = std::array<double, 3>;

Vec minus(const Vec& a, const Vec& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

Vec cross(const Vec& a, const Vec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double dot(const Vec& a, const Vec& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The right-hand normal of a, b, c scaled to unit length, and twice its area; a zero normal
// for a triangle of no area.
Vec unitNormal(const Vec& a, const Vec& b, const Vec& c, double& doubleArea) {
    Vec n = cross(minus(b, a), minus(c, a));
    doubleArea = std::sqrt(dot(n, n));
    if (doubleArea > 0)
        for (double& x : n)
            x /= doubleArea;
    return n;
}

// The fold between two triangles whose normals are given: 0 where they lie flat, 2 where one
// folds back onto the other.
double fold(const Vec& a, const Vec& b) {
    return 1.0 - dot(a, b);
}

// A fold beyond any real one: a triangle of no area in the patch.
constexpr double noAreaFold = 4.0;
// Folds this close are one for the comparison, which then goes by area.
constexpr double foldTie = 1e-9;

// The weight of a triangulation of a span: its worst fold, then its area.
struct Weight {
    double fold = std::numeric_limits<double>::infinity();
    double area = std::numeric_limits<double>::infinity();

    bool operator<(const Weight& o) const {
        if (fold < o.fold - foldTie)
            return true;
        if (fold > o.fold + foldTie)
            return false;
        return area < o.area;
    }
    bool feasible() const { return std::isfinite(fold); }
};

// One simple loop to fill: its vertices in the order the patch runs them, and for each edge
// (vertex i to i + 1) the far corner of the mesh triangle that borders it.
struct Loop {
    std::vector<int> vertices;
    std::vector<int> across;
    std::uint32_t triangle = 0; // one the loop borders
};

// Fills `loop`, adding the patch to `proposal`; false where no patch without a triangle of no
// area or an edge the mesh has already exists.
bool fillLoop(const RepairMesh& mesh, const EdgeTable& edges, const Loop& loop,
              Proposal& proposal) {
    const std::size_t n = loop.vertices.size();
    std::vector<Vec> p(n);
    for (std::size_t i = 0; i < n; ++i)
        p[i] = pointOf(mesh, loop.vertices[i]);
    // The normals of the bordering triangles, which run each loop edge the other way.
    std::vector<Vec> border(n);
    for (std::size_t i = 0; i < n; ++i) {
        double area = 0;
        border[i] = unitNormal(p[(i + 1) % n], p[i], pointOf(mesh, loop.across[i]), area);
    }
    std::vector<Weight> weight(n * n);
    std::vector<std::uint32_t> best(n * n, 0);
    std::vector<Vec> normal(n * n); // of the triangle on span (i, k)
    const auto at = [n](std::size_t i, std::size_t k) { return i * n + k; };
    for (std::size_t i = 0; i + 1 < n; ++i)
        weight[at(i, i + 1)] = {0.0, 0.0};
    for (std::size_t span = 2; span < n; ++span) {
        for (std::size_t i = 0; i + span < n; ++i) {
            const std::size_t k = i + span;
            // A diagonal the mesh has already (other than the loop's closing edge) is not made.
            if (!(i == 0 && k == n - 1) && edges.joined(loop.vertices[i], loop.vertices[k]))
                continue;
            Weight chosen;
            std::uint32_t choice = 0;
            Vec chosenNormal{};
            for (std::size_t m = i + 1; m < k; ++m) {
                const Weight& left = weight[at(i, m)];
                const Weight& right = weight[at(m, k)];
                if (!left.feasible() || !right.feasible())
                    continue;
                // The worst fold only grows: a split already worse than the best found is out.
                if (std::max(left.fold, right.fold) > chosen.fold + foldTie)
                    continue;
                double doubleArea = 0;
                const Vec nm = unitNormal(p[i], p[m], p[k], doubleArea);
                double worst = std::max(left.fold, right.fold);
                if (doubleArea <= 0) {
                    worst = noAreaFold;
                } else {
                    worst = std::max(worst, fold(nm, m == i + 1 ? border[i] : normal[at(i, m)]));
                    worst = std::max(worst, fold(nm, k == m + 1 ? border[m] : normal[at(m, k)]));
                    if (i == 0 && k == n - 1)
                        worst = std::max(worst, fold(nm, border[n - 1]));
                }
                const Weight candidate{worst, left.area + right.area + 0.5 * doubleArea};
                if (candidate < chosen) {
                    chosen = candidate;
                    choice = static_cast<std::uint32_t>(m);
                    chosenNormal = nm;
                }
            }
            weight[at(i, k)] = chosen;
            best[at(i, k)] = choice;
            normal[at(i, k)] = chosenNormal;
        }
    }
    const Weight& whole = weight[at(0, n - 1)];
    if (!whole.feasible() || whole.fold >= noAreaFold)
        return false;
    std::vector<std::pair<std::size_t, std::size_t>> spans{{0, n - 1}};
    while (!spans.empty()) {
        const auto [i, k] = spans.back();
        spans.pop_back();
        if (k < i + 2)
            continue;
        const std::size_t m = best[at(i, k)];
        proposal.add(loop.vertices[i], loop.vertices[m], loop.vertices[k], loop.triangle);
        spans.push_back({i, m});
        spans.push_back({m, k});
    }
    return true;
}

// A fan around a loop too long for the least-weight patch: from a new vertex at the loop's
// centroid, where every triangle of it faces the way the loop turns about its mean normal (the
// loop is star-shaped from there, so the fan does not fold over itself) and none folds back on
// the triangle it borders.
bool fanLoop(const RepairMesh& mesh, const Loop& loop, Proposal& proposal) {
    const std::size_t n = loop.vertices.size();
    std::vector<Vec> p(n);
    Vec centre{0, 0, 0}, turn{0, 0, 0};
    for (std::size_t i = 0; i < n; ++i) {
        p[i] = pointOf(mesh, loop.vertices[i]);
        for (int k = 0; k < 3; ++k)
            centre[k] += p[i][k] / static_cast<double>(n);
    }
    for (std::size_t i = 0; i < n; ++i) {
        const Vec c = cross(minus(p[i], centre), minus(p[(i + 1) % n], centre));
        for (int k = 0; k < 3; ++k)
            turn[k] += c[k];
    }
    const double length = std::sqrt(dot(turn, turn));
    if (!(length > 0))
        return false;
    for (double& x : turn)
        x /= length;
    const Vec centreFloat{static_cast<double>(static_cast<float>(centre[0])),
                          static_cast<double>(static_cast<float>(centre[1])),
                          static_cast<double>(static_cast<float>(centre[2]))};
    for (std::size_t i = 0; i < n; ++i) {
        double doubleArea = 0, borderArea = 0;
        const Vec normal = unitNormal(p[i], p[(i + 1) % n], centreFloat, doubleArea);
        const Vec border =
            unitNormal(p[(i + 1) % n], p[i], pointOf(mesh, loop.across[i]), borderArea);
        // Facing the loop's turn by a clear margin, and not folded back on its neighbour.
        if (doubleArea <= 0 || dot(normal, turn) <= 0.05 || fold(normal, border) >= 1.9)
            return false;
    }
    const int added = static_cast<int>((mesh.vertices.size() + proposal.addedVertices.size()) / 3);
    for (const double x : centreFloat)
        proposal.addedVertices.push_back(static_cast<float>(x));
    for (std::size_t i = 0; i < n; ++i)
        proposal.add(loop.vertices[i], loop.vertices[(i + 1) % n], added, loop.triangle);
    return true;
}

// Ear clipping of a loop too long for the least-weight patch and not star-shaped from its
// centre: the loop projected on the plane across its mean normal, and a corner cut off
// wherever it is convex, no other corner lies in the triangle it cuts, and the diagonal it
// makes is no edge of the mesh. Quadratic in the loop's length for a loop of few reflex
// corners; `budget` bounds the corner tests, beyond which the loop is left.
bool clipLoop(const RepairMesh& mesh, const EdgeTable& edges, const Loop& loop,
              Proposal& proposal) {
    const std::size_t n = loop.vertices.size();
    std::vector<Vec> p(n);
    Vec normal{0, 0, 0};
    for (std::size_t i = 0; i < n; ++i)
        p[i] = pointOf(mesh, loop.vertices[i]);
    for (std::size_t i = 0; i < n; ++i) {
        const Vec& a = p[i];
        const Vec& b = p[(i + 1) % n];
        normal[0] += (a[1] - b[1]) * (a[2] + b[2]);
        normal[1] += (a[2] - b[2]) * (a[0] + b[0]);
        normal[2] += (a[0] - b[0]) * (a[1] + b[1]);
    }
    const double length = std::sqrt(dot(normal, normal));
    if (!(length > 0))
        return false;
    for (double& x : normal)
        x /= length;
    // Two axes across the normal, the pair turning the loop counterclockwise.
    const Vec seed = std::fabs(normal[0]) < 0.6 ? Vec{1, 0, 0} : Vec{0, 1, 0};
    Vec u = cross(seed, normal);
    const double ul = std::sqrt(dot(u, u));
    for (double& x : u)
        x /= ul;
    const Vec v = cross(normal, u);
    std::vector<std::array<double, 2>> q(n);
    for (std::size_t i = 0; i < n; ++i)
        q[i] = {dot(p[i], u), dot(p[i], v)};
    const auto turn = [&](std::size_t a, std::size_t b, std::size_t c) {
        return (q[b][0] - q[a][0]) * (q[c][1] - q[a][1]) -
               (q[b][1] - q[a][1]) * (q[c][0] - q[a][0]);
    };
    std::vector<std::size_t> next(n), prev(n);
    for (std::size_t i = 0; i < n; ++i) {
        next[i] = (i + 1) % n;
        prev[i] = (i + n - 1) % n;
    }
    std::vector<std::array<int, 3>> cut;
    long long budget = 4ll * static_cast<long long>(n) * static_cast<long long>(n);
    std::size_t left = n, at = 0, stalled = 0;
    while (left > 3) {
        const std::size_t a = prev[at], b = at, c = next[at];
        bool ear = turn(a, b, c) > 0 && !edges.joined(loop.vertices[a], loop.vertices[c]) &&
                   loop.vertices[a] != loop.vertices[c];
        for (std::size_t k = next[c]; ear && k != a; k = next[k]) {
            if (--budget < 0)
                return false;
            // On or inside the triangle: not an ear.
            ear = !(turn(a, b, k) >= 0 && turn(b, c, k) >= 0 && turn(c, a, k) >= 0);
        }
        if (!ear) {
            at = c;
            if (++stalled > left)
                return false;
            continue;
        }
        cut.push_back({loop.vertices[a], loop.vertices[b], loop.vertices[c]});
        next[a] = c;
        prev[c] = a;
        --left;
        at = a;
        stalled = 0;
    }
    if (turn(prev[at], at, next[at]) <= 0)
        return false;
    cut.push_back({loop.vertices[prev[at]], loop.vertices[at], loop.vertices[next[at]]});
    for (const auto& t : cut)
        proposal.add(t[0], t[1], t[2], loop.triangle);
    return true;
}

// The boundary half-edge that follows `h` around its hole: the hole runs each boundary
// half-edge backwards, so from the start of `h` on to the start of the next. Found by turning
// about that vertex through the triangles around it; none (h itself) where the turn meets an
// edge of more than two triangles or two that disagree in their winding.
std::uint32_t nextOnHole(const std::vector<int>& triangles, const EdgeTable& edges,
                         std::uint32_t h) {
    const int u = cornerFrom(triangles, h);
    std::uint32_t p = h % 3 == 0 ? h + 2 : h - 1; // the half-edge into u
    for (std::size_t turns = 0; turns < triangles.size(); ++turns) {
        if (edges.open(p))
            return p;
        if (edges.overused(p))
            return h;
        const std::uint32_t g = edges.twin(p);
        if (cornerFrom(triangles, g) != u)
            return h;
        p = g % 3 == 0 ? g + 2 : g - 1;
    }
    return h;
}

int farCorner(const std::vector<int>& triangles, std::uint32_t h) {
    return triangles[3 * (h / 3) + (h % 3 + 2) % 3];
}

} // namespace

std::optional<Proposal> fillHoles(const RepairMesh& mesh, const EdgeTable& edges,
                                  long long maxEdges, HoleCounts& counts) {
    const std::vector<int>& triangles = mesh.triangles;
    std::vector<std::uint32_t> boundary;
    for (std::uint32_t h = 0; h < triangles.size(); ++h)
        if (edges.open(h))
            boundary.push_back(h);
    if (boundary.empty())
        return std::nullopt;
    // The boundary half-edges into each vertex, for a loop the turn about a vertex cannot
    // follow (an edge of three triangles there): where only one comes in, it is the next.
    std::unordered_map<int, std::uint32_t> into;
    std::unordered_map<int, int> intoCount;
    for (const std::uint32_t h : boundary) {
        const int v = cornerTo(triangles, h);
        into[v] = h;
        ++intoCount[v];
    }
    const auto next = [&](std::uint32_t h) {
        const std::uint32_t turned = nextOnHole(triangles, edges, h);
        if (turned != h)
            return turned;
        const int u = cornerFrom(triangles, h);
        return intoCount[u] == 1 ? into[u] : h;
    };
    std::vector<unsigned char> seen(triangles.size(), 0);
    Proposal proposal;
    proposal.keptTriangles = triangles.size() / 3;
    std::vector<std::uint32_t> trace;
    for (const std::uint32_t start : boundary) {
        if (seen[start])
            continue;
        // The loop from `start`, until it comes back; a loop that cannot be traced round (an
        // edge of three triangles on it, a winding that disagrees) is left.
        trace.clear();
        std::uint32_t h = start;
        bool closed = false;
        while (!seen[h]) {
            seen[h] = 1;
            trace.push_back(h);
            const std::uint32_t following = next(h);
            if (following == h)
                break;
            if (following == start) {
                closed = true;
                break;
            }
            h = following;
        }
        if (!closed) {
            ++counts.found;
            ++counts.notFilled;
            continue;
        }
        // Split where the loop passes a vertex twice (holes that share a corner): the
        // half-edges from one visit of it to the next are a loop of their own.
        std::vector<std::vector<std::uint32_t>> loops;
        std::vector<std::uint32_t> stack;
        std::unordered_map<int, std::size_t> at; // vertex left, its half-edge's place
        for (const std::uint32_t e : trace) {
            const int v = cornerFrom(triangles, e);
            const auto found = at.find(v);
            if (found == at.end()) {
                at.emplace(v, stack.size());
                stack.push_back(e);
                continue;
            }
            const std::size_t from = found->second + 1;
            for (std::size_t i = from; i < stack.size(); ++i)
                at.erase(cornerFrom(triangles, stack[i]));
            loops.emplace_back(stack.begin() + static_cast<std::ptrdiff_t>(from), stack.end());
            loops.back().push_back(e);
            stack.resize(from);
        }
        if (!stack.empty())
            loops.push_back(stack);
        for (const std::vector<std::uint32_t>& pieces : loops) {
            ++counts.found;
            if (pieces.size() < 3) {
                ++counts.notFilled;
                continue;
            }
            // The patch runs each boundary half-edge backwards, from its end to its start,
            // which is the end of the next.
            Loop loop;
            loop.triangle = pieces.front() / 3;
            for (const std::uint32_t e : pieces) {
                loop.vertices.push_back(cornerTo(triangles, e));
                loop.across.push_back(farCorner(triangles, e));
            }
            const std::size_t before = proposal.origin.size();
            if (static_cast<long long>(pieces.size()) > maxEdges) {
                if (fanLoop(mesh, loop, proposal) || clipLoop(mesh, edges, loop, proposal)) {
                    ++counts.filled;
                    ++counts.largeFilled;
                    counts.trianglesAdded +=
                        static_cast<long long>(proposal.origin.size() - before);
                } else {
                    ++counts.tooLarge;
                }
                continue;
            }
            if (fillLoop(mesh, edges, loop, proposal)) {
                ++counts.filled;
                counts.trianglesAdded += static_cast<long long>(proposal.origin.size() - before);
            } else {
                ++counts.notFilled;
            }
        }
    }
    if (proposal.origin.empty())
        return std::nullopt;
    return proposal;
}

} // namespace stlio::repair
