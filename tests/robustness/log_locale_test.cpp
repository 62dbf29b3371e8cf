// Log lines are read by scripts as well as people: under a locale with a decimal comma the
// tolerance line of an import still reads with a point, and the host's locale stays as it was.

#include <clocale>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "import_fixtures.h"

namespace {

struct ToleranceLine {
    const char* name;
    float tolerance;
    const char* line;
};

const ToleranceLine toleranceLines[] = {
    {"default", 1.0e-5f, "Merge vertices tolerance is 0.000010\n"},
    {"set_by_the_host", 0.125f, "Merge vertices tolerance is 0.125000\n"},
};

TEST(LogLocale, ToleranceLineKeepsTheDecimalPointUnderGermanLocale) {
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
    stltest::TempDir dir;
    const std::string path = dir.write("part.stl", stltest::asciiStl({stltest::unitFacet()}));
    for (const ToleranceLine& row : toleranceLines) {
        SCOPED_TRACE(row.name);
        stltest::LogCapture log;
        stltest::ExposedImport importer;
        importer.setTolerance(row.tolerance);
        importer.importSTL(stltest::filenameOf(path));
        ASSERT_FALSE(log.lines.empty());
        EXPECT_EQ(log.lines[0],
                  std::string("STLImport option 'wantMergeVertices' is true\n") + row.line);
        EXPECT_STREQ(std::localeconv()->decimal_point, ",");
    }
    std::setlocale(LC_ALL, saved.c_str());
}

} // namespace
