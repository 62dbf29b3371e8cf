// The nesting of shells (nestShells) beside the measures it follows (measureMesh), on the
// meshes that decide its cost: one closed sphere (nothing to nest), a sphere with a spherical
// void (one test against a large shell), a grid of disjoint cubes (many shells, no box holds
// another), a cube holding a grid of small voids and a sphere holding them (many tests against
// one shell, small and large), and a soup of one-triangle shells (none closed).

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include <znGeom/CompactMesh.h>

#include "MeshAnalysis.h"
#include "ShellNesting.h"
#include "uvSphere.h"

namespace {

using znGeom::CompactMesh;

// A mesh built shell by shell, each with its own vertices.
struct MeshBuild {
    std::vector<znGeom::MeshVertex> points;
    std::vector<znGeom::MeshTriangle> triangles;

    void cube(float x, float y, float z, float side, bool outwards) {
        const int first = static_cast<int>(points.size());
        for (int i = 0; i < 8; ++i)
            points.push_back(
                {x + (i & 1 ? side : 0), y + (i & 2 ? side : 0), z + (i & 4 ? side : 0)});
        const int sides[6][4] = {{0, 2, 3, 1}, {0, 1, 5, 4}, {2, 6, 7, 3},
                                 {0, 4, 6, 2}, {1, 3, 7, 5}, {4, 5, 7, 6}};
        for (const auto& q : sides) {
            add(outwards, first + q[0], first + q[1], first + q[2]);
            add(outwards, first + q[0], first + q[2], first + q[3]);
        }
    }

    void sphere(std::int64_t facets, float radius, bool outwards) {
        const stlbench::UvSphere shape = stlbench::uvSphereForFacets(facets);
        const int first = static_cast<int>(points.size());
        for (const stlbench::SpherePoint& p : stlbench::spherePositions(shape, radius))
            points.push_back({p.x, p.y, p.z});
        stlbench::forEachFacet(
            shape, [&](int a, int b, int c) { add(outwards, first + a, first + b, first + c); });
    }

    void add(bool outwards, int a, int b, int c) {
        triangles.push_back(outwards ? znGeom::MeshTriangle{a, b, c}
                                     : znGeom::MeshTriangle{a, c, b});
    }

    std::unique_ptr<CompactMesh> mesh() const {
        auto mesh = std::make_unique<CompactMesh>(static_cast<int>(points.size()), points.data(),
                                                  nullptr, nullptr, nullptr);
        mesh->resizeTriangleArray(static_cast<int>(triangles.size()));
        std::copy(triangles.begin(), triangles.end(),
                  reinterpret_cast<znGeom::MeshTriangle*>(mesh->getTrianglesRaw()));
        return mesh;
    }
};

// A grid of side^3 cubes of side 1, two apart, from (x0, x0, x0); voids when `outwards` is
// false and a container is put around them.
void cubeGrid(MeshBuild& build, int side, float x0, bool outwards) {
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j)
            for (int k = 0; k < side; ++k)
                build.cube(x0 + 2.0f * i, x0 + 2.0f * j, x0 + 2.0f * k, 1.0f, outwards);
}

enum Shape { oneSphere, sphereWithVoid, disjointCubes, voidsInCube, voidsInSphere, soup };

MeshBuild build(Shape shape, std::int64_t size) {
    MeshBuild b;
    switch (shape) {
    case oneSphere:
        b.sphere(size, 50.0f, true);
        break;
    case sphereWithVoid:
        b.sphere(size, 50.0f, true);
        b.sphere(size, 25.0f, false);
        break;
    case disjointCubes:
        cubeGrid(b, static_cast<int>(size), 0.0f, true);
        break;
    case voidsInCube:
        b.cube(-1.0f, -1.0f, -1.0f, 2.0f * static_cast<float>(size) + 1.0f, true);
        cubeGrid(b, static_cast<int>(size), 0.0f, false);
        break;
    case voidsInSphere:
        // The grid, centred on the sphere's centre, reaches size * sqrt(3) from it: inside the
        // sphere of radius 50 up to a grid of 28 on a side.
        b.sphere(1000000, 50.0f, true);
        cubeGrid(b, static_cast<int>(size), -static_cast<float>(size), false);
        break;
    case soup:
        for (std::int64_t t = 0; t < size; ++t) {
            const int first = static_cast<int>(b.points.size());
            const float x = static_cast<float>(t % 1000), y = static_cast<float>(t / 1000);
            b.points.push_back({x, y, 0.0f});
            b.points.push_back({x + 1, y, 0.0f});
            b.points.push_back({x, y + 1, 0.0f});
            b.add(true, first, first + 1, first + 2);
        }
        break;
    }
    return b;
}

void report(benchmark::State& state, const CompactMesh& mesh, const stlio::MeshMeasures& m) {
    state.counters["shells"] = static_cast<double>(m.shells.size());
    state.counters["ns/triangle"] = benchmark::Counter(
        static_cast<double>(mesh.getNumTriangles()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void nesting(benchmark::State& state, Shape shape) {
    const std::unique_ptr<CompactMesh> mesh = build(shape, state.range(0)).mesh();
    std::vector<std::uint32_t> shellOf;
    const stlio::MeshMeasures measures = stlio::measureMesh(*mesh, shellOf);
    for (auto _ : state) {
        const stlio::MeshNesting nesting = stlio::nestShells(*mesh, measures, shellOf);
        benchmark::DoNotOptimize(nesting.volume);
    }
    report(state, *mesh, measures);
}

// The measures the nesting needs, on the same mesh: what the nesting adds to.
void measures(benchmark::State& state, Shape shape) {
    const std::unique_ptr<CompactMesh> mesh = build(shape, state.range(0)).mesh();
    std::vector<std::uint32_t> shellOf;
    stlio::MeshMeasures m;
    for (auto _ : state) {
        m = stlio::measureMesh(*mesh, shellOf);
        benchmark::DoNotOptimize(m.census.edges);
    }
    report(state, *mesh, m);
}

} // namespace

// Sizes: the sphere's facets, the grid's cubes on a side (22^3 = 10,648), the soup's triangles.
#define NESTING_CASE(name, shape, size)                                                            \
    BENCHMARK_CAPTURE(nesting, name, shape)->Arg(size)->Unit(benchmark::kMillisecond);             \
    BENCHMARK_CAPTURE(measures, name, shape)->Arg(size)->Unit(benchmark::kMillisecond)

NESTING_CASE(oneSphere, oneSphere, 1000000);
NESTING_CASE(sphereWithVoid, sphereWithVoid, 1000000);
NESTING_CASE(disjointCubes, disjointCubes, 22);
NESTING_CASE(voidsInCube, voidsInCube, 22);
NESTING_CASE(voidsInSphere, voidsInSphere, 22);
NESTING_CASE(soup, soup, 200000);
