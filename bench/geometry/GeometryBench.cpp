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
#include "DenseClouds.h"
#include "sphereSoup.h"

// The clean-up steps of an import on the soup of a closed sphere of 1,000,000 triangles (3
// million vertices, 500,002 distinct positions) and of 10,000,000, whose working set leaves the
// caches, and on the dense clouds (DenseClouds.h), the shape that crowds the merge's grid. Every
// step runs on a fresh copy made outside the timed region.
namespace {

using Clock = std::chrono::steady_clock;
using znGeom::CompactMesh;

constexpr float tolerance = 1e-5f;

// Vertices go in through the constructor; the triangle indices, three ints each, are copied as one
// block into an array sized first.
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

// Built once per side and spacing: the clouds' soup and the size of its merged form. The spacing
// is given in hundredths of the tolerance.
struct Clouds {
    stlbench::DenseClouds shape;
    std::unique_ptr<CompactMesh> soup;
    int mergedVertices = 0, mergedTriangles = 0;
};

void mergeVertices(CompactMesh& mesh);

const Clouds& clouds(int side, int spacingPercent) {
    static Clouds cached;
    const float spacing = tolerance * float(spacingPercent) / 100.0f;
    if (!cached.soup || cached.shape.side != side || cached.shape.spacing != spacing) {
        cached.shape = {side, spacing};
        cached.soup = std::make_unique<CompactMesh>(0, nullptr, nullptr, nullptr, nullptr);
        stlbench::fillDenseCloudSoup(*cached.soup, cached.shape);
        const auto merged = copyOf(*cached.soup);
        mergeVertices(*merged);
        cached.mergedVertices = merged->getNumVertices();
        cached.mergedTriangles = merged->getNumTriangles();
    }
    return cached;
}

void mergeVertices(CompactMesh& mesh) {
    zn::list<znGeom::MeshPlacement> placements;
    znGeom::MeshMerge merge(mesh, placements, tolerance);
    znUtil::Progress progress;
    merge.merge(progress);
}

// The table describes the mesh as it is now, so it has to be built after any merge.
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
        // Cleared on each pass, so the counts read after the loop are those of the last iteration
        // alone.
        znGeom::resetMeshAlgorithmStats();
        // Reset after the copy, which makes the input mesh part of the base and leaves only what
        // the step itself adds.
        benchsupport::AllocationMeter::reset();
        const auto start = Clock::now();
        step(*mesh);
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(elapsed);
        seconds += elapsed;
        work = std::max(work, benchsupport::AllocationMeter::peakSinceReset());
        // A wrong size ends the benchmark before any counter is set, so a step that got faster by
        // doing less reports no figures.
        if (mesh->getNumVertices() != expectVertices ||
            mesh->getNumTriangles() != expectTriangles) {
            state.SkipWithError("unexpected result mesh");
            return;
        }
    }
    const double iterations = double(state.iterations());
    // For example, 0.06 s over one iteration and 3,000,000 vertices is 20 ns per vertex.
    state.counters[perElement] = seconds / iterations / elements * 1e9;
    state.counters["work_MB"] = double(work) / (1 << 20);
    state.counters["work_B_per_vertex"] = double(work) / input.getNumVertices();
    // The whole process's high-water mark, which an earlier benchmark may have set; it does not
    // fall between them.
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

// The merge on the dense clouds, whose every vertex the grid is asked about: Args are the
// lattice's side and its spacing in hundredths of the tolerance.
void BM_MergeDenseClouds(benchmark::State& state) {
    const Clouds& c = clouds(int(state.range(0)), int(state.range(1)));
    timeStep(state, *c.soup, c.soup->getNumVertices(), "ns_per_vertex", mergeVertices,
             c.mergedVertices, c.mergedTriangles);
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

// Both steps on the dense clouds, whose merge below the tolerance leaves many repeated triangles.
void BM_MergeAndRemoveDuplicatesDenseClouds(benchmark::State& state) {
    const Clouds& c = clouds(int(state.range(0)), int(state.range(1)));
    std::unique_ptr<CompactMesh> merged = copyOf(*c.soup);
    mergeVertices(*merged);
    removeDuplicates(*merged);
    timeStep(
        state, *c.soup, c.soup->getNumVertices(), "ns_per_vertex",
        [](CompactMesh& mesh) {
            mergeVertices(mesh);
            removeDuplicates(mesh);
        },
        merged->getNumVertices(), merged->getNumTriangles());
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
// Sides 20, 40 and 60: 8,000, 64,000 and 216,000 facets; spacings of 1.2 and 1.01 tolerances
// (nothing merges), 0.99 and 0.8 (a pattern of merges) and 0 (every corner of a cloud on one
// position).
void denseCloudArgs(benchmark::internal::Benchmark* b) {
    for (int side : {20, 40, 60})
        for (int spacing : {120, 101, 99, 80, 0})
            b->Args({side, spacing});
}
BENCHMARK(BM_MergeDenseClouds)
    ->Apply(denseCloudArgs)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeAndRemoveDuplicatesDenseClouds)
    ->Apply(denseCloudArgs)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compact)->Arg(1000000)->Arg(10000000)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
