/*
 * Turns the outcome of a read into plain values, so that two reads can be compared after their log
 * captures and meshes are gone. runReader lends readAsciiSolid an empty mesh reference and zeroed
 * counters, and finishedRun copies what came out into a ReaderRun; code that starts the reader
 * another way can call finishedRun itself. sameRun takes the wanted run first and reports the
 * first difference it meets.
 */
#pragma once

// One run of the ASCII reader (readAsciiSolid) over any source of line pieces, everything it
// leaves behind, and the comparison of two runs, for the reader's differential tests.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "asciiSolidReader.h"
#include "cLocaleScope.h"
#include "import_fixtures.h"

namespace stltest {

// Everything one run of the reader leaves behind.
struct ReaderRun {
    int result = 0;
    std::vector<std::string> lines;
    int vertexCount = 0, triangleCount = 0;
    // Kept apart from the arrays, because an empty mesh and no mesh at all would both leave them
    // empty.
    bool hasMesh = false;
    std::vector<float> vertices;
    std::vector<int> triangles;
};

inline ReaderRun finishedRun(int result, const LogCapture& log,
                             const zn::Reference<znGeom::CompactMesh>& mesh, int vertexCount,
                             int triangleCount) {
    ReaderRun run{result, log.lines, vertexCount, triangleCount, static_cast<bool>(mesh), {}, {}};
    if (mesh) {
        const float* v = mesh->getVerticesRaw();
        // Three floats per vertex, so 3 vertices give 9; the cast makes the product a size_t
        // rather than an int.
        run.vertices.assign(v, v + 3 * static_cast<std::size_t>(mesh->getNumVertices()));
        const int* t = mesh->getTrianglesRaw();
        run.triangles.assign(t, t + 3 * static_cast<std::size_t>(mesh->getNumTriangles()));
    }
    return run;
}

// readAsciiSolid over `lines`, in the "C" locale as the importer calls it.
template <class Lines>
ReaderRun runReader(Lines& lines) {
    LogCapture log;
    zn::Reference<znGeom::CompactMesh> mesh;
    int vertexCount = 0, triangleCount = 0;
    int result;
    {
        // The block ends the locale scope as soon as the reader returns, before the results are
        // copied.
        znTranslatorStl::CLocaleScope cLocale;
        result = znTranslatorStl::readAsciiSolid(
            lines, {znOS::AppOutput::getInstance()->message, mesh, vertexCount, triangleCount});
    }
    return finishedRun(result, log, mesh, vertexCount, triangleCount);
}

inline ::testing::AssertionResult sameRun(const ReaderRun& want, const ReaderRun& got) {
    if (want.result != got.result)
        return ::testing::AssertionFailure() << "result " << got.result << " not " << want.result;
    if (want.lines != got.lines)
        return ::testing::AssertionFailure()
               << "log lines differ: " << ::testing::PrintToString(got.lines) << " instead of "
               << ::testing::PrintToString(want.lines);
    if (want.vertexCount != got.vertexCount || want.triangleCount != got.triangleCount)
        return ::testing::AssertionFailure()
               << "counts " << got.vertexCount << "/" << got.triangleCount << " not "
               << want.vertexCount << "/" << want.triangleCount;
    // Comparing bytes tells 0 from -0 and lets equal NaNs match, which == would not. The sizes are
    // compared first so that memcmp stays inside both arrays.
    if (want.hasMesh != got.hasMesh || want.triangles != got.triangles ||
        want.vertices.size() != got.vertices.size() ||
        (!want.vertices.empty() && std::memcmp(want.vertices.data(), got.vertices.data(),
                                               want.vertices.size() * sizeof(float)) != 0))
        return ::testing::AssertionFailure() << "meshes differ";
    return ::testing::AssertionSuccess();
}

} // namespace stltest
