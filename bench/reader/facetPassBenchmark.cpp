// The ASCII reader's second pass over a sphere file in the page cache: the facet loop
// (detail::readFacets) with the scanner's usual-facet call, against the same loop taking every
// piece through read(); one file for each number form exporters write.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include <znBase/AppOutput.h>

#include "asciiScanner.h"
#include "asciiSolidReader.h"
#include "ascii_piece_by_piece.h"
#include "cLocaleScope.h"
#include "uvSphereSTL.h"

namespace {

using namespace znTranslatorStl;

constexpr int sphereFacets = 100000;

// A 100,000-facet sphere in `form`, written once; the open stream keeps the bytes.
std::FILE* sphereFile(stlbench::StlForm form) {
    static std::FILE* files[8] = {};
    std::FILE*& file = files[static_cast<int>(form)];
    if (!file) {
        const std::string path = "/tmp/stlio_facet_bench_" + std::to_string(::getpid()) + "_" +
                                 std::to_string(static_cast<int>(form)) + ".stl";
        if (!stlbench::writeUvSphereSTL(path, stlbench::uvSphereForFacets(sphereFacets), form))
            std::abort();
        file = std::fopen(path.c_str(), "rb");
        std::remove(path.c_str());
        if (!file)
            std::abort();
    }
    return file;
}

// The facets of the sphere through detail::readFacets, as readAsciiSolid runs it after its
// count and the "solid" and first "facet" lines; only that loop is timed.
template <class Lines>
void facetLoop(benchmark::State& state, stlbench::StlForm form) {
    std::FILE* file = sphereFile(form);
    std::fseek(file, 0, SEEK_END);
    const long bytes = std::ftell(file);
    std::vector<float> vertices(9 * std::size_t{sphereFacets});
    std::vector<int> triangles(3 * std::size_t{sphereFacets});
    zn::Reference<znGeom::CompactMesh> mesh;
    CLocaleScope cLocale;
    for (auto _ : state) {
        state.PauseTiming();
        std::rewind(file);
        Lines lines(file);
        lines.read(); // "solid"
        lines.read(); // the first "facet"
        int vertexCount = 0, triangleCount = 1;
        const AsciiSolidTarget target{znOS::AppOutput::getInstance()->message, mesh, vertexCount,
                                      triangleCount};
        state.ResumeTiming();
        const detail::LoopEnd end =
            detail::readFacets(lines, target, vertices.data(), triangles.data(), sphereFacets);
        if (end != detail::LoopEnd::finished || triangleCount != sphereFacets)
            state.SkipWithError("the sphere did not read");
        benchmark::DoNotOptimize(vertices.data());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.SetItemsProcessed(state.iterations() * sphereFacets);
}

} // namespace

int main(int argc, char** argv) {
    for (const auto form : {stlbench::StlForm::asciiRoundTrip, stlbench::StlForm::asciiExponent,
                            stlbench::StlForm::asciiFixed}) {
        const std::string name = stlbench::stlFormName(form);
        benchmark::RegisterBenchmark(("FacetLoop/PieceByPiece/" + name).c_str(),
                                     facetLoop<PieceByPieceScanner>, form)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("FacetLoop/UsualFacets/" + name).c_str(),
                                     facetLoop<AsciiScanner>, form)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
