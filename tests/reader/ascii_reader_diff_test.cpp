// The ASCII reader with the fast scanner against the same reader over the reference steps
// (fgets, sscanf): same result, same log lines, same counters, and the same mesh bit for bit, on
// mutated solids, on the STL files of the installed test-data packages, and through the
// importer itself.

#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "asciiScanner.h"
#include "asciiSolidReader.h"
#include "ascii_reader_run.h"
#include "ascii_reference_lines.h"
#include "import_fixtures.h"
#include "line_corpus.h"
#include "packaged_stl_files.h"

namespace {

using stltest::ReaderRun;
using stltest::sameRun;
using znTranslatorStl::AsciiScanner;

template <class Lines>
ReaderRun readWith(const std::string& path, std::optional<std::size_t> chunk) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        std::abort();
    ReaderRun run;
    if constexpr (std::is_same_v<Lines, AsciiScanner>) {
        AsciiScanner lines(file, *chunk);
        run = stltest::runReader(lines);
    } else {
        Lines lines(file);
        run = stltest::runReader(lines);
    }
    std::fclose(file);
    return run;
}

// The importer's own reader, as the library was built.
ReaderRun readWithImporter(const std::string& path) {
    stltest::LogCapture log;
    stltest::ExposedImport importer;
    importer.file = std::fopen(path.c_str(), "rb");
    if (!importer.file)
        std::abort();
    const int result = importer.importAsciiSTL();
    std::fclose(importer.file);
    importer.file = nullptr;
    return stltest::finishedRun(result, log, importer.mesh, importer.vertexCount,
                                importer.triangleCount);
}

::testing::AssertionResult sameAsReference(const std::string& path, std::size_t chunk,
                                           ReaderRun* kept = nullptr) {
    const ReaderRun reference = readWith<znTranslatorStl::AsciiReferenceLines>(path, std::nullopt);
    if (kept)
        *kept = reference;
    ::testing::AssertionResult same = sameRun(reference, readWith<AsciiScanner>(path, chunk));
    if (same)
        same = sameRun(reference, readWithImporter(path));
    return same;
}

const std::size_t chunkSizes[] = {80, 133, 4096, AsciiScanner::defaultChunk};

TEST(AsciiReaderDiff, MutatedSolids) {
    stltest::TempDir dir;
    stltest::LineCorpus corpus(2024);
    int successes = 0;
    std::set<std::string> firstLines;
    for (int i = 0; i < 1500; ++i) {
        std::string text = stltest::solidText(corpus, 1 + corpus.pick(6));
        for (int m = corpus.pick(3); m > 0; --m)
            text = stltest::mutated(corpus, text);
        const std::string path = dir.write("solid.stl", text);
        ReaderRun reference;
        ASSERT_TRUE(sameAsReference(path, chunkSizes[i % std::size(chunkSizes)], &reference))
            << "case " << i << ":\n"
            << text;
        successes += reference.result == 0;
        if (!reference.lines.empty())
            firstLines.insert(reference.lines.front().substr(0, 40));
    }
    // The corpus reaches both outcomes and most of the reader's messages.
    EXPECT_GE(successes, 100);
    EXPECT_GE(firstLines.size(), 8u);
}

TEST(AsciiReaderDiff, LargeSolidAcrossChunks) {
    stltest::TempDir dir;
    stltest::LineCorpus corpus(5);
    const std::string path = dir.write("large.stl", stltest::solidText(corpus, 40000));
    EXPECT_TRUE(sameAsReference(path, AsciiScanner::defaultChunk));
}

// Every STL file of the test-data packages, ASCII or not: binary ones exercise the counting
// pass on byte soup.
TEST(AsciiReaderDiff, PackagedFiles) {
    const std::vector<std::string> files = stltest::packagedStlFiles();
    if (files.empty())
        GTEST_SKIP() << "none of " << stltest::stlDataPackages << " is installed";
    for (const std::string& path : files)
        EXPECT_TRUE(sameAsReference(path, AsciiScanner::defaultChunk)) << path;
}

} // namespace
