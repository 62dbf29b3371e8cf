// stlio_bench: full imports of the 1-million-facet UV sphere (binary and the three ASCII number
// forms, merging on and off), with facets per second and the process's peak memory as counters.
// STLIO_BENCH_FACETS overrides the facet count; STLIO_BENCH_DIR the folder of the files.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <znBase/AppOutput.h>
#include <znBase/Filename.h>
#include <znBase/IString.h>
#include <znModelDefn/options.h>

#include "ProcessMemory.h"
#include "stlImport.h"
#include "uvSphereSTL.h"

namespace {

// The test files, each written when first asked for and all removed at the process's end.
class SphereFiles {
public:
    static SphereFiles& get() {
        static SphereFiles files;
        return files;
    }

    const std::string& path(stlbench::StlForm form) {
        std::string& file = paths[static_cast<int>(form)];
        if (file.empty()) {
            file =
                (folder / (std::string("sphere-") + stlbench::stlFormName(form) + ".stl")).string();
            if (!stlbench::writeUvSphereSTL(file, sphere, form)) {
                std::fprintf(stderr, "stlio_bench: cannot write %s\n", file.c_str());
                std::exit(1);
            }
        }
        return file;
    }

    stlbench::UvSphere sphere;

private:
    SphereFiles() {
        const char* count = std::getenv("STLIO_BENCH_FACETS");
        sphere = stlbench::uvSphereForFacets(count ? std::atoll(count) : 1000000);
        const char* where = std::getenv("STLIO_BENCH_DIR");
        folder = std::filesystem::path(where ? where : std::filesystem::temp_directory_path()) /
                 ("stlio-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    ~SphereFiles() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::filesystem::path folder;
    std::string paths[4];
};

// A field of /proc/self/status in MiB ("VmHWM", "VmRSS"), or -1.
double statusMiB(const char* field) {
    const long kb = stliobench::statusKb(field);
    return kb < 0 ? -1 : kb / 1024.0;
}

void importSphere(benchmark::State& state, stlbench::StlForm form, bool merge) {
    SphereFiles& files = SphereFiles::get();
    znModelDefn::velmo_options options;
    options.wantMergeVertices = merge;
    znModelDefn::velmo_option_manager::getInstance().setOptions("stl", options);
    znOS::AppOutput::getInstance()->message.setHandler([](const char*) {});
    const znOS::Filename name{znString::IString(files.path(form).c_str())};

    stliobench::resetPeakMemory();
    const double startMiB = statusMiB("VmRSS");
    for (auto _ : state) {
        zn::Reference<znModelDefn::model> model = znTranslatorStl::importSTLFile(name);
        if (!model) {
            state.SkipWithError("import failed");
            break;
        }
        benchmark::DoNotOptimize(model.get());
    }
    const double facets = static_cast<double>(files.sphere.facets());
    state.counters["facets_per_s"] =
        benchmark::Counter(facets, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_MiB"] = statusMiB("VmHWM");
    state.counters["start_MiB"] = startMiB;
    state.counters["soup_MiB"] = facets * 48 / (1024.0 * 1024.0);

    znModelDefn::velmo_option_manager::getInstance().removeOptions("stl");
    znOS::AppOutput::getInstance()->message.setHandler({});
}

void BM_ImportBinary(benchmark::State& state) {
    importSphere(state, stlbench::StlForm::binary, state.range(0) != 0);
}
// ASCII numbers written as %.9g.
void BM_ImportAsciiG9(benchmark::State& state) {
    importSphere(state, stlbench::StlForm::asciiRoundTrip, state.range(0) != 0);
}
// ASCII numbers written as %e.
void BM_ImportAsciiE(benchmark::State& state) {
    importSphere(state, stlbench::StlForm::asciiExponent, state.range(0) != 0);
}
// ASCII numbers written as %f.
void BM_ImportAsciiF(benchmark::State& state) {
    importSphere(state, stlbench::StlForm::asciiFixed, state.range(0) != 0);
}

BENCHMARK(BM_ImportBinary)->ArgName("merge")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportAsciiG9)->ArgName("merge")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportAsciiE)->ArgName("merge")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportAsciiF)->ArgName("merge")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
