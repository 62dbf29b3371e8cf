// stlio_tool_bench: the tool's mesh analysis (edge census, shells, winding, area and volume) on
// the merged closed sphere of 125,000 to 4,000,000 triangles, and of 1M in random order. Time
// per triangle stays flat: the edges are grouped by a counting sort, never by a comparison
// sort. The sort of all edge keys this replaced is measured beside it as the reference.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include <znGeom/CompactMesh.h>
#include <znGeom/MeshMerge.h>

#include "MeshAnalysis.h"
#include "sphereSoup.h"

namespace {

using znGeom::CompactMesh;

// The merged sphere of about `triangles` triangles, built once per size.
const CompactMesh& mergedSphere(int triangles) {
    static int cachedFor = -1;
    static std::unique_ptr<CompactMesh> mesh;
    if (cachedFor != triangles) {
        mesh = std::make_unique<CompactMesh>(0, nullptr, nullptr, nullptr, nullptr);
        stlbench::fillSphereSoup(*mesh, triangles);
        zn::list<znGeom::MeshPlacement> placements;
        znGeom::MeshMerge merge(*mesh, placements, 1e-5f);
        znUtil::Progress progress;
        merge.merge(progress);
        cachedFor = triangles;
    }
    return *mesh;
}

void analysis(benchmark::State& state) {
    const CompactMesh& mesh = mergedSphere(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const stlio::MeshMeasures stats = stlio::measureMesh(mesh);
        benchmark::DoNotOptimize(stats.census.edges);
    }
    state.SetItemsProcessed(state.iterations() * mesh.getNumTriangles());
    state.counters["ns/triangle"] = benchmark::Counter(
        static_cast<double>(mesh.getNumTriangles()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The same sphere with its triangles in random order: the counting sort's reads scatter, and
// the time shows what the order of the triangles costs.
void analysisShuffled(benchmark::State& state) {
    const CompactMesh& sphere = mergedSphere(static_cast<int>(state.range(0)));
    const int numTriangles = sphere.getNumTriangles();
    std::vector<znGeom::MeshTriangle> triangles(static_cast<std::size_t>(numTriangles));
    std::memcpy(triangles.data(), sphere.getTrianglesRaw(), triangles.size() * sizeof triangles[0]);
    std::shuffle(triangles.begin(), triangles.end(), std::mt19937(7));
    CompactMesh mesh(sphere.getNumVertices(),
                     reinterpret_cast<const znGeom::MeshVertex*>(sphere.getVerticesRaw()), nullptr,
                     nullptr, nullptr);
    mesh.resizeTriangleArray(numTriangles);
    std::memcpy(mesh.getTrianglesRaw(), triangles.data(), triangles.size() * sizeof triangles[0]);
    for (auto _ : state) {
        const stlio::MeshMeasures stats = stlio::measureMesh(mesh);
        benchmark::DoNotOptimize(stats.census.edges);
    }
    state.SetItemsProcessed(state.iterations() * numTriangles);
}

// The reference: every undirected edge as one 64-bit key, sorted, runs counted.
void sortedEdgeCensus(benchmark::State& state) {
    const CompactMesh& mesh = mergedSphere(static_cast<int>(state.range(0)));
    const int* corners = mesh.getTrianglesRaw();
    const std::size_t triangles = static_cast<std::size_t>(mesh.getNumTriangles());
    std::vector<std::uint64_t> keys(3 * triangles);
    for (auto _ : state) {
        for (std::size_t t = 0; t < triangles; ++t)
            for (int k = 0; k < 3; ++k) {
                const auto a = static_cast<std::uint32_t>(corners[3 * t + k]);
                const auto b = static_cast<std::uint32_t>(corners[3 * t + (k + 1) % 3]);
                keys[3 * t + k] = std::uint64_t{std::min(a, b)} << 32 | std::max(a, b);
            }
        std::sort(keys.begin(), keys.end());
        benchmark::DoNotOptimize(std::unique(keys.begin(), keys.end()) - keys.begin());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(triangles));
    state.counters["ns/triangle"] = benchmark::Counter(
        static_cast<double>(triangles),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(analysis)->RangeMultiplier(2)->Range(125000, 4000000)->Unit(benchmark::kMillisecond);
BENCHMARK(analysisShuffled)->Arg(1048576)->Unit(benchmark::kMillisecond);
BENCHMARK(sortedEdgeCensus)
    ->RangeMultiplier(2)
    ->Range(125000, 4000000)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
