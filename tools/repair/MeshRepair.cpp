#include "MeshRepair.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "RepairSteps.h"

namespace stlio {

namespace {

RepairFigures figuresOf(const MeshMeasures& m) {
    RepairFigures f;
    f.vertices = m.vertices;
    f.triangles = m.triangles;
    f.shells = static_cast<long long>(m.shells.size());
    f.openEdges = m.census.openEdges;
    f.overusedEdges = m.census.overusedEdges;
    f.inconsistentEdges = m.census.inconsistentEdges;
    f.closed = m.closed();
    f.consistent = m.census.consistent();
    f.hasVolume = m.hasVolume();
    f.volume = m.nested ? m.partVolume : std::fabs(m.signedVolume);
    return f;
}

// Drops the vertices no triangle uses, keeping the order of the others.
void dropUnusedVertices(RepairMesh& mesh) {
    const std::size_t count = mesh.vertices.size() / 3;
    std::vector<int> renumber(count, -1);
    for (const int v : mesh.triangles)
        renumber[static_cast<std::size_t>(v)] = 0;
    int next = 0;
    for (std::size_t v = 0; v < count; ++v)
        if (renumber[v] == 0) {
            renumber[v] = next;
            std::copy_n(mesh.vertices.begin() + static_cast<std::ptrdiff_t>(3 * v), 3,
                        mesh.vertices.begin() + 3 * static_cast<std::ptrdiff_t>(next));
            ++next;
        }
    mesh.vertices.resize(3 * static_cast<std::size_t>(next));
    for (int& v : mesh.triangles)
        v = renumber[static_cast<std::size_t>(v)];
}

double boxDiagonal(const MeshMeasures& m) {
    const double x = m.upper[0] - m.lower[0], y = m.upper[1] - m.lower[1],
                 z = m.upper[2] - m.lower[2];
    return std::sqrt(x * x + y * y + z * z);
}

// `proposal` with the winding made consistent after it: a crack closed between two sides wound
// apart is an edge run the same way by both, which the winding step then turns right, and the
// check must see the two together.
std::optional<repair::Proposal> thenUnifyWinding(const RepairMesh& mesh,
                                                 std::optional<repair::Proposal> proposal,
                                                 WindingCounts& counts) {
    if (!proposal)
        return proposal;
    RepairMesh next{mesh.vertices, proposal->triangles};
    next.vertices.insert(next.vertices.end(), proposal->addedVertices.begin(),
                         proposal->addedVertices.end());
    const repair::EdgeTable edges(next.triangles, next.vertices.size() / 3);
    std::optional<repair::Proposal> turned = repair::unifyWinding(next, edges, counts);
    if (!turned)
        return proposal;
    for (std::uint32_t& origin : turned->origin)
        origin = proposal->origin[origin];
    turned->addedVertices = std::move(proposal->addedVertices);
    return turned;
}

} // namespace

RepairReport repairMesh(RepairMesh& mesh, const RepairOptions& options, MeshMeasures* measures,
                        std::vector<std::uint32_t>* shellOf) {
    using namespace repair;
    RepairReport report;
    // Triangles with two corners on one vertex or an index outside the vertices (arrays from a
    // caller; an import has none) bound nothing and join nothing: they go first, in place,
    // counted as collapsed.
    const auto vertexCount = static_cast<int>(mesh.vertices.size() / 3);
    std::size_t kept = 0;
    for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
        const int a = mesh.triangles[t], b = mesh.triangles[t + 1], c = mesh.triangles[t + 2];
        if (a == b || b == c || a == c || std::min({a, b, c}) < 0 ||
            std::max({a, b, c}) >= vertexCount) {
            ++report.degenerate.found;
            ++report.degenerate.collapsed;
            continue;
        }
        if (kept != t)
            std::copy_n(mesh.triangles.begin() + static_cast<std::ptrdiff_t>(t), 3,
                        mesh.triangles.begin() + static_cast<std::ptrdiff_t>(kept));
        kept += 3;
    }
    if (report.degenerate.collapsed > 0) {
        mesh.triangles.resize(kept);
        measures = nullptr, shellOf = nullptr; // of the mesh with those triangles
    }
    Guard guard(mesh, measures, shellOf);
    report.before = figuresOf(guard.measures());
    report.before.triangles += report.degenerate.collapsed;
    report.after = report.before;
    if (!guard.measures().finite() || guard.measures().triangles == 0)
        return report;
    const double diagonal = boxDiagonal(guard.measures());
    const bool closedAsItCame = guard.measures().closed();
    report.crackTolerance = options.crackTolerance.value_or(1e-5 * diagonal);
    const auto open = [&] { return guard.measures().census.openEdges > 0; };

    if (report.crackTolerance > 0 && open()) {
        if (auto p = thenUnifyWinding(
                mesh, splitTJunctions(mesh, guard.edges(), report.crackTolerance, report.cracks),
                report.winding))
            report.cracks.shellsUndone += guard.apply(std::move(*p));
        if (open())
            if (auto p = thenUnifyWinding(
                    mesh, weldCracks(mesh, guard.edges(), report.crackTolerance, report.cracks),
                    report.winding))
                report.cracks.shellsUndone += guard.apply(std::move(*p));
    }
    const bool cracksClosed = guard.changed();
    // The winding first: a flip of a degenerate triangle's edge needs the triangle across it
    // to run that edge the other way.
    if (!guard.measures().census.consistent())
        if (auto p = unifyWinding(mesh, guard.edges(), report.winding))
            report.winding.shellsUndone += guard.apply(std::move(*p));
    // A mesh that came closed and is consistently wound now (the importer keeps a binary facet
    // of zero normal as read, so a triangle of no area may come turned) is sound as a solid and
    // keeps its triangles of no area, so an intact part comes out as it went in; a damaged one
    // loses them, those its patches make too.
    const bool sound = closedAsItCame && !cracksClosed && guard.measures().census.consistent();
    if (!sound)
        if (auto p = removeDegenerate(mesh, guard, report.degenerate))
            report.degenerate.shellsUndone += guard.apply(std::move(*p));
    if (auto p = removeFragments(mesh, guard.measures(), guard.shellOf(),
                                 options.removeFragmentsBelow, report.fragments))
        guard.apply(std::move(*p));
    if (open())
        if (auto p = fillHoles(mesh, guard.edges(), options.maxHoleEdges, report.holes)) {
            const std::size_t unpatched = mesh.triangles.size() / 3;
            report.holes.shellsUndone += guard.apply(std::move(*p));
            // The patches' own, which come after the mesh's triangles.
            DegenerateCounts patched;
            if (auto q = removeDegenerate(mesh, guard, patched, unpatched)) {
                patched.shellsUndone += guard.apply(std::move(*q));
                report.degenerate.found += patched.found;
                report.degenerate.left += patched.left;
                report.degenerate.flipped += patched.flipped;
                report.degenerate.collapsed += patched.collapsed;
                report.degenerate.shellsUndone += patched.shellsUndone;
            }
        }

    // Every step kept the census of each group of shells it touched, so the mesh as a whole is
    // no worse than it came.
    MeshMeasures last = guard.takeMeasures();
    std::vector<std::uint32_t> shells = guard.takeShellOf();
    report.changed = guard.changed() || report.degenerate.collapsed > 0;

    // Each closed, consistently wound shell turned to face as its nesting asks, as the writers
    // turn them (the first two corners exchanged), and its measures with it: the census is the
    // same, the signed volume the other way.
    std::vector<unsigned char> turn(last.shells.size(), 0);
    for (std::size_t s = 0; s < last.shells.size(); ++s) {
        ShellMeasures& shell = last.shells[s];
        if (!shell.turn)
            continue;
        turn[s] = 1;
        ++report.orientation.shellsTurned;
        report.orientation.voidsTurned += shell.isVoid();
        last.signedVolume -= 2.0 * shell.signedVolume;
        shell.signedVolume = -shell.signedVolume;
        shell.turn = false;
    }
    if (report.orientation.shellsTurned > 0) {
        for (std::size_t t = 0; t < shells.size(); ++t)
            if (shells[t] != noShell && turn[shells[t]])
                std::swap(mesh.triangles[3 * t], mesh.triangles[3 * t + 1]);
        last.shellsTurned = last.voidsTurned = 0;
    }
    if (report.changed) {
        dropUnusedVertices(mesh);
        last.vertices = static_cast<long long>(mesh.vertices.size() / 3);
    }
    report.after = figuresOf(last);
    if (measures && shellOf) {
        *measures = std::move(last);
        *shellOf = std::move(shells);
    }
    return report;
}

} // namespace stlio
