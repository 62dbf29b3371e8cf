// Every input kept in fuzz/regressions/fuzz_import (files that take an import through a mended
// fault, or that once crashed, leaked or gave an inconsistent result) is imported through
// importSTLFile and through a reused importer, and must give the same outcome both ways without
// leaving objects or streams behind. The inputs written by write_import_regressions.py must also
// give their known outcome and mesh.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <znBase/ReferenceCount.h>

#include "descriptor_count.h"
#include "import_fixtures.h"
#include "import_outcome.h"

namespace {

using robustness::Outcome;

std::vector<std::filesystem::path> regressionInputs() {
    const std::filesystem::path folder =
        std::filesystem::path(STLIO_SOURCE_DIR) / "fuzz" / "regressions" / "fuzz_import";
    std::vector<std::filesystem::path> inputs;
    if (std::filesystem::is_directory(folder))
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
                inputs.push_back(entry.path());
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

// What the default clean-up must make of each written input; -1: not a complete import.
struct KnownResult {
    const char* name;
    Outcome outcome;
    int vertices;
    int triangles;
};

const KnownResult knownResults[] = {
    {"merge-cells-between-2p51-and-2p52-binary.stl", Outcome::Complete, 3, 1},
    {"merge-cells-between-2p51-and-2p52-ascii.stl", Outcome::Complete, 3, 1},
    {"merge-table-grows-mid-block.stl", Outcome::Complete, 384, 128},
    {"ascii-cut-mid-facet-closes-stream.stl", Outcome::Skeleton, -1, -1},
    {"not-stl-closes-stream.stl", Outcome::Refused, -1, -1},
};

const KnownResult* knownResultOf(const std::filesystem::path& input) {
    for (const KnownResult& known : knownResults)
        if (input.filename() == known.name)
            return &known;
    return nullptr;
}

TEST(FuzzRegressions, WrittenInputsAreThere) {
    const auto inputs = regressionInputs();
    for (const KnownResult& known : knownResults)
        EXPECT_TRUE(std::any_of(inputs.begin(), inputs.end(),
                                [&](const auto& input) { return input.filename() == known.name; }))
            << known.name << " is missing: run tests/robustness/write_import_regressions.py";
}

TEST(FuzzRegressions, ImportWithoutHarm) {
    const auto inputs = regressionInputs();
    ASSERT_FALSE(inputs.empty()) << "fuzz/regressions/fuzz_import holds no inputs";
    stltest::LogCapture quiet;
    stltest::TempDir dir;
    const std::string copy = dir.path("input.stl");
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.filename().string());
        // A copy in a folder of its own, so that a descriptor left open on it shows.
        std::filesystem::copy_file(input, copy, std::filesystem::copy_options::overwrite_existing);
        const long liveBefore = zn::ReferenceCount::liveObjects();
        Outcome once;
        { once = robustness::outcomeOf(znTranslatorStl::importSTLFile(stltest::filenameOf(copy))); }
        {
            stltest::ExposedImport importer;
            const Outcome first =
                robustness::outcomeOf(importer.importSTL(stltest::filenameOf(copy)));
            EXPECT_EQ(first, once);
            if (first == Outcome::Complete && importer.mesh)
                robustness::expectCleanMesh(*importer.mesh);
            if (const KnownResult* known = knownResultOf(input)) {
                EXPECT_EQ(first, known->outcome);
                if (known->outcome == Outcome::Complete && importer.mesh) {
                    EXPECT_EQ(importer.mesh->getNumVertices(), known->vertices);
                    EXPECT_EQ(importer.mesh->getNumTriangles(), known->triangles);
                }
            }
            // The same file again through the same importer: the same outcome.
            const Outcome again =
                robustness::outcomeOf(importer.importSTL(stltest::filenameOf(copy)));
            EXPECT_EQ(again, first);
            if (again == Outcome::Complete && importer.mesh) {
                robustness::expectCleanMesh(*importer.mesh);
                EXPECT_EQ(importer.vertexCount, 3 * importer.triangleCount);
            }
        }
        EXPECT_EQ(stltest::openDescriptors(dir.path("")), 0);
        EXPECT_EQ(zn::ReferenceCount::liveObjects(), liveBefore);
    }
}

} // namespace
