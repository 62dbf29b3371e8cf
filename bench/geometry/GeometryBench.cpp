#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>

#include <znGeom/CompactMesh.h>
#include <znGeom/MeshAdjTris.h>
#include <znGeom/MeshAlgorithms.h>
#include <znGeom/MeshMerge.h>
#include <znGeom/StandInExtension.h>

#include "AllocationMeter.h"
#include "sphereSoup.h"

// The clean-up steps of an import on the soup of a closed sphere of 1,000,000 triangles (3
// million vertices, 500,002 distinct positions) and of 10,000,000, whose working set leaves the
// caches. Every step runs on a fresh copy made outside the timed region.
namespace {

using Clock = std::chrono::steady_clock;
using znGeom::CompactMesh;

constexpr float tolerance = 1e-5f;

std::unique_ptr<CompactMesh> copyOf(const CompactMesh& from) {
    auto mesh = std::make_unique<CompactMesh>(
        from.getNumVertices(), reinterpret_cast<const znGeom::MeshVertex*>(from.getVerticesRaw()),
        nullptr, nullptr, nullptr);
    mesh->resizeTriangleArray(from.getNumTriangles());
    std::memcpy(mesh->getTrianglesRaw(), from.getTrianglesRaw(),
                std::size_t(from.getNumTriangles()) * 3 * sizeof(int));
    return mesh;
}

// Built once per triangle count: the soup and its merged form.
struct Sphere {
    stlbench::UvSphere shape;
    std::unique_ptr<CompactMesh> soup, merged;
};

const Sphere& sphere(int triangles) {
    static Sphere cached{{0, 0}, nullptr, nullptr};
    if (!cached.soup || cached.shape.facets() != stlbench::uvSphereForFacets(triangles).facets()) {
        cached.soup = std::make_unique<CompactMesh>(0, nullptr, nullptr, nullptr, nullptr);
        cached.shape = stlbench::fillSphereSoup(*cached.soup, triangles);
        cached.merged = copyOf(*cached.soup);
        zn::list<znGeom::MeshPlacement> placements;
        znGeom::MeshMerge merge(*cached.merged, placements, tolerance);
        znUtil::Progress progress;
        merge.merge(progress);
    }
    return cached;
}

void mergeVertices(CompactMesh& mesh) {
    zn::list<znGeom::MeshPlacement> placements;
    znGeom::MeshMerge merge(mesh, placements, tolerance);
    znUtil::Progress progress;
    merge.merge(progress);
}

void removeDuplicates(CompactMesh& mesh) {
    znGeom::MeshAdjTris table;
    znGeom::meshAdjTris(mesh, table);
    znGeom::meshRemoveDuplicateTris(mesh, table);
}

void compact(CompactMesh& mesh) {
    znUtil::Progress progress;
    znGeom::meshCompact(mesh, progress);
}

// Times `step` on fresh copies of `input`; reports time per element, working memory and the
// algorithms' own count of their work per input vertex.
template <class Step>
void timeStep(benchmark::State& state, const CompactMesh& input, double elements,
              const char* perElement, Step step, int expectVertices, int expectTriangles) {
    double seconds = 0;
    std::size_t work = 0;
    for (auto _ : state) {
        auto mesh = copyOf(input);
        znGeom::resetMeshAlgorithmStats();
        benchsupport::AllocationMeter::reset();
        const auto start = Clock::now();
        step(*mesh);
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(elapsed);
        seconds += elapsed;
        work = std::max(work, benchsupport::AllocationMeter::peakSinceReset());
        if (mesh->getNumVertices() != expectVertices ||
            mesh->getNumTriangles() != expectTriangles) {
            state.SkipWithError("unexpected result mesh");
            return;
        }
    }
    const double iterations = double(state.iterations());
    state.counters[perElement] = seconds / iterations / elements * 1e9;
    state.counters["work_MB"] = double(work) / (1 << 20);
    state.counters["work_B_per_vertex"] = double(work) / input.getNumVertices();
    state.counters["peak_RSS_MB"] = double(benchsupport::peakResidentBytes()) / (1 << 20);
    const znGeom::MeshAlgorithmStats& counted = znGeom::meshAlgorithmStats();
    const double vertices = input.getNumVertices();
    state.counters["distance_tests_per_vertex"] = double(counted.mergeDistanceTests) / vertices;
    state.counters["table_probes_per_vertex"] = double(counted.mergeTableProbes) / vertices;
    state.counters["duplicate_probes_per_vertex"] = double(counted.duplicateProbes) / vertices;
}

void BM_MergeVertices(benchmark::State& state) {
    const Sphere& s = sphere(int(state.range(0)));
    timeStep(state, *s.soup, s.soup->getNumVertices(), "ns_per_vertex", mergeVertices,
             s.shape.positions(), s.shape.facets());
}

// The adjacency table alone, the first half of the duplicate removal.
void BM_MeshAdjTris(benchmark::State& state) {
    const Sphere& s = sphere(int(state.range(0)));
    timeStep(
        state, *s.merged, s.merged->getNumTriangles(), "ns_per_triangle",
        [](CompactMesh& mesh) {
            znGeom::MeshAdjTris table;
            znGeom::meshAdjTris(mesh, table);
            benchmark::DoNotOptimize(table.triangles.data());
        },
        s.shape.positions(), s.shape.facets());
}

void BM_RemoveDuplicateTris(benchmark::State& state) {
    const Sphere& s = sphere(int(state.range(0)));
    timeStep(state, *s.merged, s.merged->getNumTriangles(), "ns_per_triangle", removeDuplicates,
             s.shape.positions(), s.shape.facets());
}

// The import's clean-up with both options on: the figure of the performance goal.
void BM_MergeAndRemoveDuplicates(benchmark::State& state) {
    const Sphere& s = sphere(int(state.range(0)));
    timeStep(
        state, *s.soup, s.soup->getNumVertices(), "ns_per_vertex",
        [](CompactMesh& mesh) {
            mergeVertices(mesh);
            removeDuplicates(mesh);
        },
        s.shape.positions(), s.shape.facets());
}

void BM_Compact(benchmark::State& state) {
    const Sphere& s = sphere(int(state.range(0)));
    timeStep(state, *s.soup, s.soup->getNumVertices(), "ns_per_vertex", compact,
             s.soup->getNumVertices(), s.shape.facets());
}

} // namespace

BENCHMARK(BM_MergeVertices)
    ->Arg(1000000)
    ->Arg(10000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshAdjTris)
    ->Arg(1000000)
    ->Arg(10000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveDuplicateTris)
    ->Arg(1000000)
    ->Arg(10000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeAndRemoveDuplicates)
    ->Arg(1000000)
    ->Arg(10000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compact)->Arg(1000000)->Arg(10000000)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
