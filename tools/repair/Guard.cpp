#include <algorithm>
#include <cmath>
#include <numeric>

#include <znBase/Reference.h>
#include <znGeom/CompactMesh.h>

#include "RepairSteps.h"
#include "ShellNesting.h"

namespace stlio::repair {

MeshMeasures measureRepairMesh(const RepairMesh& mesh, std::vector<std::uint32_t>& shellOf) {
    const auto vertices = static_cast<int>(mesh.vertices.size() / 3);
    const auto triangles = static_cast<int>(mesh.triangles.size() / 3);
    const zn::Reference<znGeom::CompactMesh> compact(new znGeom::CompactMesh(
        vertices,
        vertices ? reinterpret_cast<const znGeom::MeshVertex*>(mesh.vertices.data()) : nullptr,
        nullptr, nullptr, nullptr));
    compact->resizeTriangleArray(triangles);
    std::copy(mesh.triangles.begin(), mesh.triangles.end(), compact->getTrianglesRaw());
    return measureNestedMesh(*compact, shellOf);
}

namespace {

// A closed surface of area A bounding less than this times A^1.5 bounds nothing: a cube bounds
// 0.068 times, a sheet with its patch laid on it none but rounding.
constexpr double flatVolume = 1e-6;

double areaOf(const RepairMesh& mesh, std::size_t t) {
    const float* p[3];
    for (int k = 0; k < 3; ++k)
        p[k] = mesh.vertices.data() + 3 * static_cast<std::size_t>(mesh.triangles[3 * t + k]);
    const double u[3] = {double(p[1][0]) - p[0][0], double(p[1][1]) - p[0][1],
                         double(p[1][2]) - p[0][2]};
    const double w[3] = {double(p[2][0]) - p[0][0], double(p[2][1]) - p[0][1],
                         double(p[2][2]) - p[0][2]};
    const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                         u[0] * w[1] - u[1] * w[0]};
    return 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
}

// The census and volume of a group of shells, added up.
struct GroupFigures {
    long long open = 0, overused = 0, inconsistent = 0;
    bool solid = true; // every shell closed and consistently wound
    double volume = 0.0;
    double area = 0.0; // of the shells after a step that closes them
    long long shells = 0;

    void add(const ShellMeasures& shell) {
        ++shells;
        open += shell.census.openEdges;
        overused += shell.census.overusedEdges;
        inconsistent += shell.census.inconsistentEdges;
        solid = solid && shell.census.closed() && shell.census.consistent();
        volume += shell.signedVolume;
    }
};

bool worse(const GroupFigures& before, const GroupFigures& after) {
    if (after.open > before.open || after.overused > before.overused ||
        after.inconsistent > before.inconsistent)
        return true;
    // A surface closed onto itself (a sheet and its patch, one on the other) bounds nothing.
    if (!before.solid && after.shells > 0 && after.solid &&
        std::fabs(after.volume) <= flatVolume * std::pow(after.area, 1.5))
        return true;
    // A closed part stays the solid it was: its volume keeps its sign.
    return before.shells > 0 && after.shells > 0 && before.solid && after.solid &&
           before.volume != 0.0 && std::signbit(before.volume) != std::signbit(after.volume);
}

bool worse(const MeshMeasures& before, const MeshMeasures& after) {
    return after.census.openEdges > before.census.openEdges ||
           after.census.overusedEdges > before.census.overusedEdges ||
           after.census.inconsistentEdges > before.census.inconsistentEdges;
}

struct Sets {
    std::vector<std::uint32_t> parent;
    explicit Sets(std::size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0u); }
    std::uint32_t find(std::uint32_t x) {
        while (parent[x] != x)
            x = parent[x] = parent[parent[x]];
        return x;
    }
    void join(std::uint32_t a, std::uint32_t b) {
        a = find(a);
        b = find(b);
        if (a != b)
            parent[std::max(a, b)] = std::min(a, b);
    }
};

} // namespace

Guard::Guard(RepairMesh& mesh, const MeshMeasures* measures,
             const std::vector<std::uint32_t>* shellOf)
    : work(mesh) {
    if (measures && shellOf) {
        current = *measures;
        shells = *shellOf;
    } else {
        current = measureRepairMesh(mesh, shells);
    }
}

const EdgeTable& Guard::edges() {
    if (!table)
        table.emplace(work.triangles, work.vertices.size() / 3);
    return *table;
}

long long Guard::apply(Proposal&& proposal) {
    RepairMesh after{work.vertices, std::move(proposal.triangles)};
    after.vertices.insert(after.vertices.end(), proposal.addedVertices.begin(),
                          proposal.addedVertices.end());
    std::vector<std::uint32_t> afterShells;
    MeshMeasures measured = measureRepairMesh(after, afterShells);

    // The shells before and after, joined where a triangle after comes from one before: each
    // group is checked, and kept or undone, as a whole.
    const std::size_t before = current.shells.size();
    Sets groups(before + measured.shells.size());
    const std::size_t count = afterShells.size();
    for (std::size_t t = 0; t < count; ++t) {
        const std::uint32_t from = shells[proposal.origin[t]];
        if (from != noShell && afterShells[t] != noShell)
            groups.join(from, static_cast<std::uint32_t>(before + afterShells[t]));
    }
    std::vector<GroupFigures> old(groups.parent.size()), made(groups.parent.size());
    for (std::size_t s = 0; s < before; ++s)
        old[groups.find(static_cast<std::uint32_t>(s))].add(current.shells[s]);
    for (std::size_t s = 0; s < measured.shells.size(); ++s)
        made[groups.find(static_cast<std::uint32_t>(before + s))].add(measured.shells[s]);
    // The area of the groups a step closes, which must then bound a volume.
    bool closing = false;
    for (std::size_t g = 0; g < made.size(); ++g)
        closing = closing || (groups.parent[g] == g && !old[g].solid && made[g].solid);
    if (closing)
        for (std::size_t t = 0; t < count; ++t)
            if (afterShells[t] != noShell)
                made[groups.find(static_cast<std::uint32_t>(before + afterShells[t]))].area +=
                    areaOf(after, t);
    std::vector<unsigned char> undo(groups.parent.size(), 0);
    bool anyUndone = false;
    for (std::size_t g = 0; g < undo.size(); ++g)
        if (groups.parent[g] == g && worse(old[g], made[g]))
            undo[g] = 1, anyUndone = true;
    if (!anyUndone) {
        table.reset();
        work.vertices = std::move(after.vertices);
        work.triangles = std::move(after.triangles);
        current = std::move(measured);
        shells = std::move(afterShells);
        return 0;
    }

    // The groups made worse keep their triangles from before; the others take the step's.
    long long undone = 0;
    for (std::size_t s = 0; s < before; ++s)
        undone += undo[groups.find(static_cast<std::uint32_t>(s))];
    RepairMesh mixed{after.vertices, {}};
    for (std::size_t t = 0; t < count; ++t) {
        const std::uint32_t s = afterShells[t];
        if (s == noShell || !undo[groups.find(static_cast<std::uint32_t>(before + s))])
            mixed.triangles.insert(mixed.triangles.end(), after.triangles.begin() + 3 * t,
                                   after.triangles.begin() + 3 * t + 3);
    }
    for (std::size_t t = 0; t < shells.size(); ++t)
        if (shells[t] != noShell && undo[groups.find(shells[t])])
            mixed.triangles.insert(mixed.triangles.end(), work.triangles.begin() + 3 * t,
                                   work.triangles.begin() + 3 * t + 3);
    std::vector<std::uint32_t> mixedShells;
    MeshMeasures mixedMeasures = measureRepairMesh(mixed, mixedShells);
    // Kept and undone groups that meet again would be a mesh no check has seen: then the step
    // is undone everywhere.
    if (worse(current, mixedMeasures))
        return static_cast<long long>(before);
    table.reset();
    work.vertices = std::move(mixed.vertices);
    work.triangles = std::move(mixed.triangles);
    current = std::move(mixedMeasures);
    shells = std::move(mixedShells);
    return undone;
}

} // namespace stlio::repair
