#include <climits>
#include <cstdint>

#include "asciiLine.h"
#include "cLocaleScope.h"
#include "stlImport.h"

namespace znTranslatorStl {

namespace {

// What ended the facet loop: the closing keyword or end of file, a syntax problem with its
// message, or a file that holds more than the counting pass sized the mesh for.
enum class LoopEnd { finished, failed, overrun };

} // namespace

int stlImport::importAsciiSTL() {
    // Numbers are written with a decimal point whatever locale the host runs in.
    CLocaleScope cLocale;
    AsciiLines in(file);

    // Pass 1: count the "vertex" and "facet" reads, the read that meets the end included.
    std::int64_t V = 0, F = 0;
    do {
        in.read();
        if (in.wordIs("vertex"))
            ++V;
        if (in.wordIs("facet"))
            ++F;
    } while (!std::feof(file) && !std::ferror(file));
    if (std::ferror(file)) {
        output->message("STL file error: problem reading file.\n");
        return STL_ERR_DATA;
    }
    // The mesh counts in int; beyond that no mesh object can be made for the file.
    if (V > INT_MAX || F > INT_MAX) {
        mesh = nullptr;
        return STL_ERR_INIT;
    }
    const int vertexTotal = static_cast<int>(V), facetTotal = static_cast<int>(F);
    if (vertexTotal == 0 || facetTotal == 0 || facetTotal != vertexTotal / 3) {
        output->message("STL file error: Found %d vertices and %d triangles.\n", vertexTotal,
                        facetTotal);
        return STL_ERR_DATA;
    }

    mesh = new znGeom::CompactMesh(vertexTotal, nullptr, nullptr, nullptr, nullptr);
    mesh->resizeTriangleArray(facetTotal);
    float* vertices = mesh->getVerticesRaw();
    int* triangles = mesh->getTrianglesRaw();
    // 3F <= V, so this bounds both arrays even if the file changed since it was counted.
    const std::int64_t vertexLimit = 3 * F;

    // Pass 2: demand the keyword sequence of one solid and fill the mesh.
    std::rewind(file);
    int result = STL_ERR_NONE;
    in.read();
    if (!in.wordIs("solid")) {
        output->message("STL file error: expected \"solid\".\n");
        result = STL_ERR_DATA;
    }
    in.read();
    if (!in.wordIs("facet")) {
        output->message("STL file error: expected \"facet\".\n");
        result = STL_ERR_DATA;
    } else if (triangleCount < 0 || triangleCount >= facetTotal) {
        result = STL_ERR_DATA; // more facets than counted: the file changed between the passes
    } else {
        ++triangleCount;
    }

    auto facetLoop = [&]() -> LoopEnd {
        for (;;) {
            in.read();
            if (!in.wordIs("outer")) {
                output->message("STL file error: expected \"outer\".\n");
                return LoopEnd::failed;
            }
            for (int corner = 0; corner < 3; ++corner) {
                in.read();
                if (!in.wordIs("vertex")) {
                    output->message("STL file error: expected \"vertex\".\n");
                    return LoopEnd::failed;
                }
                float xyz[3];
                if (parseVertex(in.line, xyz) < 3) {
                    output->message("STL file error: not enough vertices.\n");
                    return LoopEnd::failed;
                }
                if (vertexCount < 0 || vertexCount >= vertexLimit)
                    return LoopEnd::overrun;
                const auto at = static_cast<std::size_t>(vertexCount);
                vertices[3 * at] = xyz[0];
                vertices[3 * at + 1] = xyz[1];
                vertices[3 * at + 2] = xyz[2];
                triangles[at] = vertexCount;
                ++vertexCount;
            }
            in.read();
            if (!in.wordIs("endloop")) {
                output->message("STL file error: expected \"endloop\".\n");
                return LoopEnd::failed;
            }
            in.read();
            if (!in.wordIs("endfacet")) {
                output->message("STL file error: expected \"endfacet\".\n");
                return LoopEnd::failed;
            }
            in.read();
            if (in.wordIs("endsolid"))
                return LoopEnd::finished;
            if (!in.wordIs("facet")) {
                output->message("STL file error: expected \"facet\" or \"endsolid\".\n");
                return LoopEnd::failed;
            }
            if (triangleCount >= facetTotal)
                return LoopEnd::overrun;
            ++triangleCount;
            if (std::ferror(file)) {
                output->message("STL file error: problem reading file.\n");
                return LoopEnd::failed;
            }
            if (std::feof(file))
                return LoopEnd::finished;
        }
    };
    if (result == STL_ERR_NONE && !std::feof(file) && facetLoop() != LoopEnd::finished)
        result = STL_ERR_DATA;

    if (vertexTotal != vertexCount) {
        output->message(
            "STL file error: number of expected vertices doesn't match (%d versus %d)\n",
            vertexTotal, vertexCount);
        result = STL_ERR_DATA;
    }
    if (facetTotal != triangleCount) {
        output->message(
            "STL file error: number of expected triangles doesn't match (%d versus %d)\n",
            facetTotal, triangleCount);
        result = STL_ERR_DATA;
    }
    return result;
}

} // namespace znTranslatorStl
