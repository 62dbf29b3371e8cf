// Many imports in a row must not grow anything: the counted objects alive and the open
// descriptors return to where they were once no model is held. One importer reused across
// files of both forms and sizes must read each of them whole.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <znBase/ReferenceCount.h>

#include "descriptor_count.h"
#include "import_fixtures.h"
#include "import_outcome.h"

namespace {

using robustness::Outcome;
using stltest::Facet;

constexpr int importsInARow = 1000;

std::vector<Facet> strip(int facets) {
    std::vector<Facet> out;
    for (int i = 0; i < facets; ++i) {
        const float x = static_cast<float>(i);
        out.push_back({{0, 0, 1}, {x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0}});
    }
    return out;
}

class RepeatedImport : public testing::Test {
protected:
    stltest::LogCapture quiet;
    stltest::TempDir dir;
};

TEST_F(RepeatedImport, OneImporterThousandTimesGrowsNothing) {
    const std::string path = dir.write("small.stl", stltest::binaryStl(strip(4)));
    const long liveBefore = zn::ReferenceCount::liveObjects();
    const int descriptorsBefore = stltest::openDescriptors();
    {
        znTranslatorStl::stlImport importer;
        for (int i = 0; i < importsInARow; ++i)
            ASSERT_EQ(robustness::outcomeOf(importer.importSTL(stltest::filenameOf(path))),
                      Outcome::Complete)
                << "import " << i;
        EXPECT_EQ(stltest::openDescriptors(), descriptorsBefore);
    }
    EXPECT_EQ(zn::ReferenceCount::liveObjects(), liveBefore);
}

TEST_F(RepeatedImport, ImportSTLFileThousandTimesGrowsNothing) {
    const std::string path = dir.write("small.stl", stltest::asciiStl(strip(4)));
    // Without its "endsolid" line: read to the end, then refused with the mesh made.
    std::string cut = stltest::asciiStl(strip(4));
    cut.erase(cut.rfind("endsolid"));
    const std::string malformed = dir.write("bad.stl", cut);
    const long liveBefore = zn::ReferenceCount::liveObjects();
    const int descriptorsBefore = stltest::openDescriptors();
    for (int i = 0; i < importsInARow; ++i) {
        ASSERT_EQ(robustness::outcomeOf(znTranslatorStl::importSTLFile(stltest::filenameOf(path))),
                  Outcome::Complete)
            << "import " << i;
        // A failing read leaves a partly filled mesh and a skeleton: those must go too.
        ASSERT_EQ(
            robustness::outcomeOf(znTranslatorStl::importSTLFile(stltest::filenameOf(malformed))),
            Outcome::Skeleton);
    }
    EXPECT_EQ(stltest::openDescriptors(), descriptorsBefore);
    EXPECT_EQ(zn::ReferenceCount::liveObjects(), liveBefore);
}

TEST_F(RepeatedImport, ReusedImporterReadsEveryFileWhole) {
    // Larger after smaller and ASCII after ASCII: counts carried over from the previous import
    // would push the reader past its new mesh or fail the count checks.
    struct Step {
        std::string name;
        std::string bytes;
        int facets;
    };
    const std::vector<Step> steps = {
        {"a.stl", stltest::asciiStl(strip(2)), 2},  {"b.stl", stltest::asciiStl(strip(5)), 5},
        {"c.stl", stltest::binaryStl(strip(3)), 3}, {"d.stl", stltest::asciiStl(strip(1)), 1},
        {"e.stl", stltest::binaryStl(strip(7)), 7}, {"f.stl", stltest::binaryStl(strip(1)), 1},
        {"g.stl", stltest::asciiStl(strip(6)), 6},
    };
    stltest::ExposedImport importer;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const std::string path = dir.write(step.name, step.bytes);
        const auto result = importer.importSTL(stltest::filenameOf(path));
        ASSERT_EQ(robustness::outcomeOf(result), Outcome::Complete);
        EXPECT_EQ(importer.triangleCount, step.facets);
        EXPECT_EQ(importer.vertexCount, 3 * step.facets);
        ASSERT_TRUE(importer.mesh);
        EXPECT_EQ(importer.mesh->getNumTriangles(), step.facets);
        robustness::expectCleanMesh(*importer.mesh);
    }
    EXPECT_EQ(importer.getError(), 0);
}

} // namespace
