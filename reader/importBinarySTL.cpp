#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>

#include <znBase/Progress.h>

#include "stlBinaryRecords.h"
#include "stlImport.h"

namespace znTranslatorStl {

namespace {

// Facet records per read: about 1 MiB, so the file is read in large pieces with one small
// buffer, whatever its size.
constexpr std::size_t facetsPerRead = 20000;

} // namespace

int stlImport::importBinarySTL() {
    stlBinaryHeader head;
    if (!head.read(file)) {
        facts.failure = std::ferror(file) ? stlFailure::readError : stlFailure::countChanged;
        return STL_ERR_DATA;
    }
    const int count = head.getNumFacets();
    facts.binaryCountRead = static_cast<std::uint32_t>(count);
    // A count other than the opening's means the file changed between the two reads.
    const bool changed = static_cast<std::uint32_t>(count) != facts.binaryCount;
    if (count <= 0) { // 0, or a file count of 2^31 or more
        facts.failure = changed      ? stlFailure::countChanged
                        : count == 0 ? stlFailure::noFacets
                                     : stlFailure::tooLarge;
        return STL_ERR_DATA;
    }
    // The mesh counts its vertices in an int: 3N corners must fit.
    if (count > INT_MAX / 3) {
        facts.failure = changed ? stlFailure::countChanged : stlFailure::tooLarge;
        mesh = nullptr;
        return STL_ERR_INIT;
    }

    mesh = new znGeom::CompactMesh(3 * count, nullptr, nullptr, nullptr, nullptr);
    facts.facetsExpected = count;
    mesh->resizeTriangleArray(count);
    float* vertices = mesh->getVerticesRaw();
    int* triangles = mesh->getTrianglesRaw();

    // One pass in large reads. fread counts whole records only, so a read that stops inside
    // record k stores records 0 to k - 1, as reading them one by one would.
    const auto facets = static_cast<std::size_t>(count);
    const std::size_t perRead = std::min(facets, facetsPerRead);
    std::unique_ptr<unsigned char[]> records(new unsigned char[perRead * stlBinaryFacet::fileSize]);
    for (std::size_t i = 0; i < facets;) {
        const std::size_t wanted = std::min(perRead, facets - i);
        const std::size_t got = std::fread(records.get(), stlBinaryFacet::fileSize, wanted, file);
        std::int64_t zeroNormals = 0;
        for (std::size_t r = 0; r < got; ++r, ++i) {
            const unsigned char* record = records.get() + r * stlBinaryFacet::fileSize;
            zeroNormals += hasZeroNormal(record);
            decodeCorners(record, vertices + 9 * i);
            const auto first = static_cast<int>(3 * i);
            int* triangle = triangles + 3 * i;
            triangle[0] = first;
            triangle[1] = first + 1;
            triangle[2] = first + 2;
        }
        vertexCount += static_cast<int>(3 * got);
        facts.zeroNormalFacets += zeroNormals;
        if (reading)
            reading->update(
                static_cast<long long>(stlFormat::headerSize + i * stlBinaryFacet::fileSize));
        if (got < wanted) {
            facts.failure = std::ferror(file) ? stlFailure::readError : stlFailure::truncated;
            return STL_ERR_DATA;
        }
    }
    return STL_ERR_NONE;
}

} // namespace znTranslatorStl
