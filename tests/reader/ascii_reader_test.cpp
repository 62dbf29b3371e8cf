// The ASCII reader: the keyword sequence, the line-piece and blank-line rules and the exact
// message sequences, read from small files the tests write.

#include <clocale>
#include <cstring>
#include <locale.h>

#include <gtest/gtest.h>

#include "ascii_fixtures.h"
#include "import_fixtures.h"
#include "scripted_stream.h"

namespace stltest {
namespace {

struct AsciiRun {
    int result;
    std::vector<std::string> lines;
};

// Runs the ASCII reader on `stream` (which it then closes) and collects its messages.
AsciiRun runAscii(ExposedImport& importer, std::FILE* stream) {
    importer.file = stream;
    LogCapture log;
    const int result = importer.importAsciiSTL();
    importer.closeSTLFile();
    return {result, log.lines};
}

AsciiRun runAscii(ExposedImport& importer, const std::string& text) {
    TempDir dir;
    const std::string path = dir.write("case.stl", text);
    return runAscii(importer, std::fopen(path.c_str(), "rb"));
}

struct AsciiCase {
    const char* name;
    std::string text;
    int result;
    std::vector<std::string> lines;
    int vertexCount;
    int triangleCount;
};

std::ostream& operator<<(std::ostream& out, const AsciiCase& c) {
    return out << c.name;
}

const std::string solid79 = "solid " + std::string(73, 'n'); // 79 characters

const AsciiCase asciiCases[] = {
    {"MinimalSolid", minimalSolid(), 0, {}, 3, 1},
    {"KeywordsInAnyCase",
     "SOLID x\nFacet normal 0 0 0\nOUTER LOOP\nVERTEX 0 0 0\nVertex 1 0 0\nvErTeX 0 1 0\n"
     "EndLoop\nENDFACET\nEndSolid x\n",
     0,
     {},
     3,
     1},
    {"CrLfLineEnds",
     "solid x\r\nfacet normal 0 0 1\r\nouter loop\r\nvertex 0 0 0\r\nvertex 1 0 0\r\n"
     "vertex 0 1 0\r\nendloop\r\nendfacet\r\nendsolid x\r\n",
     0,
     {},
     3,
     1},
    {"WordsThatOnlyBeginWithAKeywordDoNotMatch",
     "solid x\nfacetnormal 0 0 1\nouter loop\nvertex1 0 0 0\n",
     8,
     {found(0, 0)},
     0,
     0},
    {"FourNumbersAccepted",
     "solid x\n" + facetText("0 0 0 7", "1 0 0", "0 1 0") + "endsolid\n",
     0,
     {},
     3,
     1},
    {"BlankLinesAfterEndsolidHarmless", minimalSolid() + "\n\n  \n", 0, {}, 3, 1},
    {"ExpectedSolid",
     "part\n" + facetText() + "endsolid\n",
     8,
     {expectedSolid, vertexMismatch(3, 0)},
     0,
     1},
    {"ExpectedSolidAndFacet",
     "part\nouter loop\nfacet normal\nvertex 0 0 0\nvertex 1 0 0\n"
     "vertex 0 1 0\nendloop\nendfacet\nendsolid\n",
     8,
     {expectedSolid, expectedFacet, vertexMismatch(3, 0), triangleMismatch(1, 0)},
     0,
     0},
    {"ExpectedFacet",
     "solid x\nouter loop\nfacet normal\nvertex 0 0 0\nvertex 1 0 0\n"
     "vertex 0 1 0\nendloop\nendfacet\nendsolid\n",
     8,
     {expectedFacet, vertexMismatch(3, 0), triangleMismatch(1, 0)},
     0,
     0},
    {"ExpectedOuter",
     "solid x\nfacet normal 0 0 1\nloop\nvertex 0 0 0\nvertex 1 0 0\n"
     "vertex 0 1 0\nendloop\nendfacet\nendsolid\n",
     8,
     {expectedOuter, vertexMismatch(3, 0)},
     0,
     1},
    {"ExpectedVertex",
     "solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n"
     "endloop\nvertex 0 1 0\nendfacet\nendsolid\n",
     8,
     {expectedVertex, vertexMismatch(3, 2)},
     2,
     1},
    {"TwoNumbers",
     "solid x\n" + facetText("0 0 0", "1 0 0", "0 1") + "endsolid\n",
     8,
     {notEnoughVertices, vertexMismatch(3, 2)},
     2,
     1},
    {"CommaSeparatedNumbers",
     "solid x\n" + facetText("0,0,0") + "endsolid\n",
     8,
     {notEnoughVertices, vertexMismatch(3, 0)},
     0,
     1},
    {"ExpectedEndloop",
     "solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n"
     "vertex 0 1 0\nendfacet\nendloop\nendsolid\n",
     8,
     {expectedEndloop},
     3,
     1},
    {"ExpectedEndfacet",
     "solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n"
     "vertex 0 1 0\nendloop\nendsolid\n",
     8,
     {expectedEndfacet},
     3,
     1},
    // The blank line repeats "endfacet", which is neither "facet" nor "endsolid".
    {"BlankLineBetweenFacets",
     "solid x\n" + facetText() + "\n" + facetText() + "endsolid\n",
     8,
     {expectedFacetOrEndsolid, vertexMismatch(6, 3), triangleMismatch(2, 1)},
     3,
     1},
    // A blank line after a vertex line repeats "vertex": counted once more, then parsed.
    {"BlankLineAfterFirstVertex",
     "solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\n\nvertex 1 0 0\nvertex 0 1 0\n"
     "endloop\nendfacet\nendsolid\n",
     8,
     {notEnoughVertices, vertexMismatch(4, 1)},
     1,
     1},
    {"BlankLineAfterThirdVertex",
     "solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\n\n"
     "endloop\nendfacet\nendsolid\n",
     8,
     {expectedEndloop, vertexMismatch(4, 3)},
     3,
     1},
    {"MissingEndsolid", "solid x\n" + facetText(), 8, {expectedFacetOrEndsolid}, 3, 1},
    // The read at the end repeats the last line: it is counted and supplies the third corner.
    {"CutOffAfterSecondVertex",
     "solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\n"
     "vertex 1 0 0\n",
     8,
     {expectedEndloop},
     3,
     1},
    // 79 characters and the line feed are two pieces; the second is blank and repeats "solid".
    {"SolidLineOf79Characters",
     solid79 + "\n" + facetText() + "endsolid\n",
     8,
     {expectedFacet, vertexMismatch(3, 0), triangleMismatch(1, 0)},
     0,
     0},
    {"SolidLineOf78Characters",
     solid79.substr(0, 78) + "\n" + facetText() + "endsolid\n",
     0,
     {},
     3,
     1},
    {"SolidLineOf78CharactersWithCrLf",
     solid79.substr(0, 78) + "\r\n" + facetText() + "endsolid\n",
     8,
     {expectedFacet, vertexMismatch(3, 0), triangleMismatch(1, 0)},
     0,
     0},
    {"TwoSolids",
     minimalSolid() + minimalSolid(),
     8,
     {vertexMismatch(6, 3), triangleMismatch(2, 1)},
     3,
     1},
    // 7 / 3 = 2, so the extra vertex after "endsolid" passes the counting pass. Without a line
    // feed at its end the last line is counted once.
    {"SevenVerticesTwoFacets",
     "solid x\n" + facetText() + facetText() + "endsolid\nvertex 9 9 9",
     8,
     {vertexMismatch(7, 6)},
     6,
     2},
    // With the line feed, the read that finds the end repeats the last line and counts it again.
    {"LastLineCountedAgainAtEnd",
     "solid x\n" + facetText() + facetText() + "endsolid\nvertex 9 9 9\n",
     8,
     {vertexMismatch(8, 6)},
     6,
     2},
    {"NoVertexLines", "solid x\nfacet normal 0 0 1\nendfacet\nendsolid\n", 8, {found(0, 1)}, 0, 0},
    {"NoFacetLines",
     "solid x\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nendsolid\n",
     8,
     {found(3, 0)},
     0,
     0},
};

class AsciiReader : public testing::TestWithParam<AsciiCase> {};

TEST_P(AsciiReader, ResultMessagesAndCounts) {
    const AsciiCase& c = GetParam();
    ExposedImport importer;
    const AsciiRun run = runAscii(importer, c.text);
    EXPECT_EQ(run.result, c.result);
    EXPECT_EQ(run.lines, c.lines);
    EXPECT_EQ(importer.vertexCount, c.vertexCount);
    EXPECT_EQ(importer.triangleCount, c.triangleCount);
    EXPECT_EQ(importer.file, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, AsciiReader, testing::ValuesIn(asciiCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AsciiReaderMesh, MinimalSolidKeepsFileOrder) {
    ExposedImport importer;
    ASSERT_EQ(runAscii(importer, minimalSolid()).result, 0);
    ASSERT_TRUE(importer.mesh);
    EXPECT_EQ(vertices(importer), (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0}));
    EXPECT_EQ(triangles(importer), (std::vector<int>{0, 1, 2}));
}

TEST(AsciiReaderMesh, ClockwiseFacetIsNotReordered) {
    ExposedImport importer;
    const std::string text = "solid x\n" + facetText("0 0 0", "0 1 0", "1 0 0") +
                             facetText("2 0 0", "3 0 0", "2 1 0") + "endsolid\n";
    ASSERT_EQ(runAscii(importer, text).result, 0);
    EXPECT_EQ(vertices(importer),
              (std::vector<float>{0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 2, 1, 0}));
    EXPECT_EQ(triangles(importer), (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST(AsciiReaderMesh, RepeatedLastLineSuppliesTheThirdCorner) {
    ExposedImport importer;
    runAscii(importer, "solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 2 3\n");
    EXPECT_EQ(vertices(importer), (std::vector<float>{0, 0, 0, 1, 2, 3, 1, 2, 3}));
}

TEST(AsciiReaderMesh, CountMismatchCreatesNoMesh) {
    ExposedImport importer;
    runAscii(importer, "solid x\nfacet normal 0 0 1\nendfacet\nendsolid\n");
    EXPECT_FALSE(importer.mesh);
}

TEST(AsciiReaderStream, ReadErrorInCountingPass) {
    ExposedImport importer;
    const AsciiRun run = runAscii(importer, failingStream("solid x\nfacet normal 0 0 1\n"));
    EXPECT_EQ(run.result, 8);
    EXPECT_EQ(run.lines, (std::vector<std::string>{problemReading}));
    EXPECT_FALSE(importer.mesh);
}

// A read error that still delivers the "facet" piece (glibc's fgets hands over a partial
// line when the error is EAGAIN) is the loop's read error.
TEST(AsciiReaderStream, ReadErrorAfterAFacetLine) {
    const std::string whole = "solid x\n" + facetText() + facetText() + "endsolid\n";
    const std::string cut = "solid x\n" + facetText() + "facet normal 0 0 1";
    ExposedImport importer;
    const AsciiRun run = runAscii(importer, scriptedStream({{whole}, {cut, EAGAIN}}));
    EXPECT_EQ(run.result, 8);
    EXPECT_EQ(run.lines, (std::vector<std::string>{problemReading, vertexMismatch(6, 3)}));
    EXPECT_EQ(importer.triangleCount, 2);
}

// A file still being written: the counting pass sized the mesh for fewer facets than the
// parsing pass sees. The reader stops at the mesh's end, and the triangle count line names the
// facet that did not fit, so the result 8 never comes without a line.
TEST(AsciiReaderStream, FileGrownBetweenThePassesStopsAtTheMeshAndSaysSo) {
    const std::string one = "solid x\n" + facetText() + "endsolid\n";
    const std::string two = "solid x\n" + facetText() + facetText() + "endsolid\n";
    const std::string three = "solid x\n" + facetText() + facetText() + facetText() + "endsolid\n";
    struct Growth {
        const char* name;
        std::string counted, parsed;
        int facetsCounted;
    };
    for (const Growth& growth :
         {Growth{"one_to_three", one, three, 1}, Growth{"two_to_three", two, three, 2},
          Growth{"one_to_two", one, two, 1}}) {
        SCOPED_TRACE(growth.name);
        ExposedImport importer;
        const AsciiRun run =
            runAscii(importer, scriptedStream({{growth.counted}, {growth.parsed}}));
        const int facets = growth.facetsCounted;
        EXPECT_EQ(run.result, 8);
        EXPECT_EQ(run.lines, (std::vector<std::string>{triangleMismatch(facets, facets + 1)}));
        EXPECT_EQ(importer.vertexCount, 3 * facets);
        EXPECT_EQ(importer.triangleCount, facets);
        EXPECT_EQ(importer.mesh->getNumVertices(), 3 * facets);
    }
}

TEST(AsciiReaderStream, FileChangedIntoMoreVertexLinesStaysInsideTheMesh) {
    // Pass 1: V = 7, F = 2 (the mesh holds 7 vertices and 2 triangles); pass 2 has three facets.
    const std::string counted = "solid x\n" + facetText() + facetText() + "endsolid\nvertex 9 9 9";
    const std::string parsed = "solid x\n" + facetText() + facetText() + facetText() + "endsolid\n";
    ExposedImport importer;
    const AsciiRun run = runAscii(importer, scriptedStream({{counted}, {parsed}}));
    EXPECT_EQ(run.result, 8);
    EXPECT_EQ(run.lines, (std::vector<std::string>{vertexMismatch(7, 6), triangleMismatch(2, 3)}));
    EXPECT_EQ(importer.triangleCount, 2);
}

// Counts left over from an earlier read must not move the writes past the new mesh.
TEST(AsciiReaderStream, StaleCountsStayInsideTheMesh) {
    ExposedImport importer;
    importer.vertexCount = 3;
    const AsciiRun run = runAscii(importer, minimalSolid());
    EXPECT_EQ(run.result, 8);
    EXPECT_EQ(run.lines, (std::vector<std::string>{vertexMismatch(3, 4)}));
    EXPECT_EQ(importer.vertexCount, 3);
}

// A host that runs in a locale with a decimal comma still gets the file's coordinates.
TEST(AsciiReaderLocale, DecimalPointUnderGermanLocale) {
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    ExposedImport importer;
    const std::string text =
        "solid x\n" + facetText("0.5 -1.25 2.75", "1e-3 0 0", "0 1.5 0") + "endsolid\n";
    const AsciiRun run = runAscii(importer, text);
    const bool threadOnGlobalLocale = ::uselocale(static_cast<locale_t>(0)) == LC_GLOBAL_LOCALE;
    const std::string afterwards = std::localeconv()->decimal_point;
    std::setlocale(LC_ALL, saved.c_str());

    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(vertices(importer),
              (std::vector<float>{0.5f, -1.25f, 2.75f, 1e-3f, 0, 0, 0, 1.5f, 0}));
    EXPECT_TRUE(threadOnGlobalLocale);
    EXPECT_EQ(afterwards, ",");
}

} // namespace
} // namespace stltest
