// Imports every STL file that the test-data packages of other projects install, and checks that
// each gives one of the documented outcomes, told the same way by the returned model, the error
// code and the log lines, through a reused importer and through importSTLFile alike. Prints one
// line per file: path, size, outcome, triangles after clean-up.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <znBase/ReferenceCount.h>

#include "descriptor_count.h"
#include "expected_messages.h"
#include "import_fixtures.h"
#include "import_outcome.h"
#include "packaged_stl_files.h"

namespace {

using robustness::Outcome;

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The log lines after the option lines must tell the same story as the model and the code.
void expectLinesMatch(const std::vector<std::string>& lines, Outcome outcome, int error,
                      const std::string& path) {
    if (outcome == Outcome::Refused) {
        if (error == znTranslatorStl::STL_ERR_FORMAT)
            EXPECT_EQ(lines, std::vector<std::string>{stltest::unknownFormat(path)});
        else
            EXPECT_TRUE(lines.empty());
        return;
    }
    ASSERT_FALSE(lines.empty());
    const bool binary = lines[0] == stltest::importingBinary(path);
    EXPECT_TRUE(binary || lines[0] == stltest::importingAscii(path)) << lines[0];
    if (outcome == Outcome::Complete || binary) {
        // A full read writes nothing more; the binary reader never writes.
        EXPECT_EQ(lines.size(), 1u);
        return;
    }
    // An ASCII read that failed says why, in at most four lines.
    EXPECT_GE(lines.size(), 2u);
    EXPECT_LE(lines.size(), 5u);
    for (std::size_t i = 1; i < lines.size(); ++i)
        EXPECT_TRUE(startsWith(lines[i], "STL file error: ")) << lines[i];
}

TEST(RealFiles, EachGivesADocumentedOutcome) {
    const std::vector<std::string> files = stltest::packagedStlFiles();
    if (files.empty())
        GTEST_SKIP() << "none of " << stltest::stlDataPackages << " is installed";
    const int descriptorsBefore = stltest::openDescriptors();
    std::printf("%-70s %9s %-6s  %-22s %7s %s\n", "file", "bytes", "form", "outcome", "facets",
                "triangles after clean-up");
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        const long liveBefore = zn::ReferenceCount::liveObjects();
        Outcome outcome;
        int triangles = -1;
        int facets = 0;
        const char* form = "-";
        std::vector<std::string> lines;
        {
            stltest::LogCapture log;
            stltest::ExposedImport importer;
            const auto result = importer.importSTL(stltest::filenameOf(path));
            outcome = robustness::outcomeOf(result);
            const int error = importer.getError();
            EXPECT_EQ(outcome == Outcome::Refused, error != 0) << "error " << error;
            if (outcome == Outcome::Complete) {
                ASSERT_TRUE(importer.mesh);
                robustness::expectCleanMesh(*importer.mesh);
                triangles = importer.mesh->getNumTriangles();
                EXPECT_LE(triangles, importer.triangleCount);
                EXPECT_EQ(importer.vertexCount, 3 * importer.triangleCount);
            }
            facets = importer.triangleCount;
            if (outcome != Outcome::Refused)
                form = importer.isBinary ? "binary" : "ASCII";
            lines = robustness::linesAfterOptions(log.lines);
            expectLinesMatch(lines, outcome, error, path);
        }
        {
            stltest::LogCapture log;
            const auto result = znTranslatorStl::importSTLFile(stltest::filenameOf(path));
            EXPECT_EQ(robustness::outcomeOf(result), outcome);
            EXPECT_EQ(robustness::linesAfterOptions(log.lines), lines);
        }
        EXPECT_EQ(zn::ReferenceCount::liveObjects(), liveBefore);
        std::printf("%-70s %9ju %-6s  %-22s %7d %d\n", path.c_str(),
                    static_cast<std::uintmax_t>(std::filesystem::file_size(path)), form,
                    robustness::outcomeName(outcome), facets, triangles);
        for (std::size_t i = 1; i < lines.size(); ++i)
            std::printf("    %s", lines[i].c_str());
    }
    EXPECT_EQ(stltest::openDescriptors(), descriptorsBefore) << "a stream stayed open";
}

} // namespace
