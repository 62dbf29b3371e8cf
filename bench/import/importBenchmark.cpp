// stlio_bench: full imports of the 1-million-facet UV sphere (binary and ASCII, merging on and
// off), with facets per second and the process's peak memory as counters.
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

#include "stlImport.h"
#include "uvSphereSTL.h"

namespace {

// The two test files, written once per process and removed at its end.
class SphereFiles {
public:
    static SphereFiles& get() {
        static SphereFiles files;
        return files;
    }

    std::string binary, ascii;
    stlbench::UvSphere sphere;

private:
    SphereFiles() {
        const char* count = std::getenv("STLIO_BENCH_FACETS");
        sphere = stlbench::uvSphereForFacets(count ? std::atoll(count) : 1000000);
        const char* where = std::getenv("STLIO_BENCH_DIR");
        folder = std::filesystem::path(where ? where : std::filesystem::temp_directory_path()) /
                 ("stlio-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        binary = (folder / "sphere-binary.stl").string();
        ascii = (folder / "sphere-ascii.stl").string();
        if (!stlbench::writeUvSphereSTL(binary, sphere, false) ||
            !stlbench::writeUvSphereSTL(ascii, sphere, true)) {
            std::fprintf(stderr, "stlio_bench: cannot write the test files in %s\n",
                         folder.c_str());
            std::exit(1);
        }
    }
    ~SphereFiles() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::filesystem::path folder;
};

// A field of /proc/self/status in MiB ("VmHWM", "VmRSS"), or -1.
double statusMiB(const char* field) {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    double kib = -1;
    const std::size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
            kib = std::atof(line + length + 1);
            break;
        }
    }
    std::fclose(status);
    return kib < 0 ? -1 : kib / 1024.0;
}

// Starts a new peak: the kernel sets VmHWM back to the current resident size.
void resetPeakMemory() {
    if (std::FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", refs);
        std::fclose(refs);
    }
}

void importSphere(benchmark::State& state, bool ascii, bool merge) {
    SphereFiles& files = SphereFiles::get();
    znModelDefn::velmo_options options;
    options.wantMergeVertices = merge;
    znModelDefn::velmo_option_manager::getInstance().setOptions("stl", options);
    znOS::AppOutput::getInstance()->message.setHandler([](const char*) {});
    const znOS::Filename name{znString::IString((ascii ? files.ascii : files.binary).c_str())};

    resetPeakMemory();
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
    importSphere(state, false, state.range(0) != 0);
}
void BM_ImportAscii(benchmark::State& state) {
    importSphere(state, true, state.range(0) != 0);
}

BENCHMARK(BM_ImportBinary)->ArgName("merge")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportAscii)->ArgName("merge")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
