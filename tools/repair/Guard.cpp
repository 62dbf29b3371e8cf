#include <algorithm>
#include <cmath>
#include <numeric>

#include <znBase/Reference.h>
#include <znGeom/CompactMesh.h>

#include "RepairSteps.h"
#include "ShellNesting.h"

namespace stlio::repair {

MeshMeasures measureRepairMesh(const std::vector<float>& vertices,
                               const std::vector<int>& triangles,
                               std::vector<std::uint32_t>& shellOf) {
    const auto vertexCount = static_cast<int>(vertices.size() / 3);
    const zn::Reference<znGeom::CompactMesh> compact(new znGeom::CompactMesh(
        vertexCount,
        vertexCount ? reinterpret_cast<const znGeom::MeshVertex*>(vertices.data()) : nullptr,
        nullptr, nullptr, nullptr));
    compact->resizeTriangleArray(static_cast<int>(triangles.size() / 3));
    std::copy(triangles.begin(), triangles.end(), compact->getTrianglesRaw());
    return measureNestedMesh(*compact, shellOf);
}

MeshMeasures measureRepairMesh(const RepairMesh& mesh, std::vector<std::uint32_t>& shellOf) {
    return measureRepairMesh(mesh.vertices, mesh.triangles, shellOf);
}

namespace {

// A closed surface of area A bounding less than this times A^1.5 bounds nothing: a cube bounds
// 0.068 times, a sheet with its patch laid on it none but rounding.
constexpr double flatVolume = 1e-6;

double areaOf(const std::vector<float>& vertices, const std::vector<int>& triangles,
              std::size_t t) {
    const float* p[3];
    for (int k = 0; k < 3; ++k)
        p[k] = vertices.data() + 3 * static_cast<std::size_t>(triangles[3 * t + k]);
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

Guard::Guard(RepairMesh& mesh, MeshMeasures* measures, std::vector<std::uint32_t>* shellOf)
    : work(mesh) {
    if (measures && shellOf) {
        current = std::move(*measures);
        shells = std::move(*shellOf);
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
    // The table goes first, so that the measures below take up the memory it frees.
    table.reset();
    // A proposal that only adds triangles after the mesh's own is added in place, and taken off
    // again where it is undone.
    const std::size_t oldCount = work.triangles.size();
    const std::size_t kept = proposal.keptTriangles;
    RepairMesh after;
    if (kept > 0)
        work.triangles.insert(work.triangles.end(), proposal.triangles.begin(),
                              proposal.triangles.end());
    else
        after.triangles = std::move(proposal.triangles);
    std::vector<int>& afterTriangles = kept > 0 ? work.triangles : after.triangles;
    const auto originOf = [&](std::size_t t) {
        return t < kept ? static_cast<std::uint32_t>(t) : proposal.origin[t - kept];
    };
    if (!proposal.addedVertices.empty()) {
        after.vertices = work.vertices;
        after.vertices.insert(after.vertices.end(), proposal.addedVertices.begin(),
                              proposal.addedVertices.end());
    }
    const std::vector<float>& afterVertices =
        proposal.addedVertices.empty() ? work.vertices : after.vertices;
    std::vector<std::uint32_t> afterShells;
    MeshMeasures measured = measureRepairMesh(afterVertices, afterTriangles, afterShells);

    // The shells before and after, joined where a triangle after comes from one before: each
    // group is checked, and kept or undone, as a whole.
    const std::size_t before = current.shells.size();
    Sets groups(before + measured.shells.size());
    const std::size_t count = afterShells.size();
    for (std::size_t t = 0; t < count; ++t) {
        const std::uint32_t from = shells[originOf(t)];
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
                    areaOf(afterVertices, afterTriangles, t);
    std::vector<unsigned char> undo(groups.parent.size(), 0);
    bool anyUndone = false;
    for (std::size_t g = 0; g < undo.size(); ++g)
        if (groups.parent[g] == g && worse(old[g], made[g]))
            undo[g] = 1, anyUndone = true;
    if (!anyUndone) {
        taken = true;
        if (!proposal.addedVertices.empty())
            work.vertices = std::move(after.vertices);
        if (kept == 0)
            work.triangles = std::move(after.triangles);
        current = std::move(measured);
        shells = std::move(afterShells);
        return 0;
    }

    // The groups made worse keep their triangles from before; the others take the step's.
    long long undone = 0;
    for (std::size_t s = 0; s < before; ++s)
        undone += undo[groups.find(static_cast<std::uint32_t>(s))];
    std::vector<int> mixed;
    for (std::size_t t = 0; t < count; ++t) {
        const std::uint32_t s = afterShells[t];
        if (s == noShell || !undo[groups.find(static_cast<std::uint32_t>(before + s))])
            mixed.insert(mixed.end(), afterTriangles.begin() + 3 * t,
                         afterTriangles.begin() + 3 * t + 3);
    }
    for (std::size_t t = 0; t < shells.size(); ++t)
        if (shells[t] != noShell && undo[groups.find(shells[t])])
            mixed.insert(mixed.end(), work.triangles.begin() + 3 * t,
                         work.triangles.begin() + 3 * t + 3);
    std::vector<std::uint32_t> mixedShells;
    MeshMeasures mixedMeasures = measureRepairMesh(afterVertices, mixed, mixedShells);
    // Kept and undone groups that meet again would be a mesh no check has seen: then the step
    // is undone everywhere.
    if (worse(current, mixedMeasures)) {
        work.triangles.resize(oldCount);
        return static_cast<long long>(before);
    }
    work.triangles.resize(oldCount);
    taken = taken || mixed != work.triangles;
    if (!proposal.addedVertices.empty())
        work.vertices = std::move(after.vertices);
    work.triangles = std::move(mixed);
    current = std::move(mixedMeasures);
    shells = std::move(mixedShells);
    return undone;
}

} // namespace stlio::repair
