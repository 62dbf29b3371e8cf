// The ASCII reader's counting pass over a sphere file in the page cache: one
// read() at a time, as the reader's generic loop makes it, against the
// scanner's count over whole buffers, and against the floor of reading the file
// and counting its line feeds.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "asciiBytes.h"
#include "asciiScanner.h"
#include "asciiSolidReader.h"
#include "uvSphereSTL.h"

namespace {

using namespace znTranslatorStl;

// A 100,000-facet sphere with round-trip digits (23 MB, 700,002 lines), written
// once.
std::FILE* sphereFile() {
    static std::FILE* const file = [] {
        const std::string path = "/tmp/stlio_count_bench_" + std::to_string(::getpid()) + ".stl";
        if (!stlbench::writeUvSphereSTL(path, stlbench::uvSphereForFacets(100000),
                                        stlbench::StlForm::asciiRoundTrip))
            std::abort();
        std::FILE* opened = std::fopen(path.c_str(), "rb");
        std::remove(path.c_str()); // the open stream keeps the bytes
        if (!opened)
            std::abort();
        return opened;
    }();
    return file;
}

template <KeywordReads (*count)(AsciiScanner&)>
void countPass(benchmark::State& state) {
    std::FILE* file = sphereFile();
    std::fseek(file, 0, SEEK_END);
    const long bytes = std::ftell(file);
    std::int64_t lines = 0;
    for (auto _ : state) {
        std::rewind(file);
        AsciiScanner scanner(file);
        const KeywordReads reads = count(scanner);
        benchmark::DoNotOptimize(reads);
        lines = 7 * reads.facets + 2; // seven a facet, and "solid" and "endsolid"
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.SetItemsProcessed(state.iterations() * lines);
}

KeywordReads oneByOne(AsciiScanner& in) {
    return detail::countReadsOneByOne(in);
}

KeywordReads wholeBuffers(AsciiScanner& in) {
    return in.countToTheEnd();
}

// The reads of the scanner's chunk size and a count of the line feeds in them.
KeywordReads lineFeedsOnly(AsciiScanner&) {
    std::FILE* file = sphereFile();
    static std::vector<char> chunk(AsciiScanner::defaultChunk + 64);
    std::int64_t feeds = 0;
    for (;;) {
        const std::size_t got = std::fread(chunk.data(), 1, AsciiScanner::defaultChunk, file);
        std::fill_n(chunk.data() + got, 64, ' ');
        for (std::size_t at = 0; at < got; at += 64)
            feeds += std::popcount(lineFeedMask64(chunk.data() + at));
        if (got < AsciiScanner::defaultChunk)
            break;
    }
    return {feeds, (feeds - 2) / 7};
}

BENCHMARK(countPass<lineFeedsOnly>)->Name("CountPass/LineFeedsOnly")->Unit(benchmark::kMillisecond);
BENCHMARK(countPass<oneByOne>)->Name("CountPass/OneReadAtATime")->Unit(benchmark::kMillisecond);
BENCHMARK(countPass<wholeBuffers>)->Name("CountPass/WholeBuffers")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
