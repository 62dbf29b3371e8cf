// The binary reader, which reads facets in large pieces, against reading them one record at a
// time with one fread each: the same mesh bit for bit, the same counter and result,
// including files that fail inside, at and across the pieces.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <sys/types.h>
#include <vector>

#include <gtest/gtest.h>

#include "import_fixtures.h"
#include "scripted_stream.h"
#include "stlBinaryRecords.h"

namespace {

struct BinaryRun {
    int result = 0;
    int vertexCount = 0;
    std::vector<float> vertices;
    std::vector<int> triangles;
};

// A stream of `bytes` that then fails with EIO (or ends, when `fail` is false).
std::FILE* cutStream(const std::string& bytes, bool fail) {
    return stltest::scriptedStream({{bytes, fail ? EIO : 0}});
}

// One facet record by a fread of its own; false when it cannot be read whole.
bool readFacet(std::FILE* file, znTranslatorStl::stlBinaryFacet& facet) {
    unsigned char bytes[znTranslatorStl::stlBinaryFacet::fileSize];
    if (std::fread(bytes, sizeof bytes, 1, file) != 1)
        return false;
    facet.decode(bytes);
    return true;
}

// The reader as its contract states it: the header, then one fread of 50 bytes per facet.
BinaryRun readOneByOne(std::FILE* file) {
    BinaryRun run;
    znTranslatorStl::stlBinaryHeader head;
    if (!head.read(file) || head.getNumFacets() <= 0) {
        run.result = 8;
        return run;
    }
    const auto count = static_cast<std::size_t>(head.getNumFacets());
    run.vertices.assign(9 * count, 0.0f);
    run.triangles.assign(3 * count, 0);
    znTranslatorStl::stlBinaryFacet facet;
    for (std::size_t i = 0; i < count; ++i) {
        if (!readFacet(file, facet)) {
            run.result = 8;
            return run;
        }
        std::memcpy(&run.vertices[9 * i], facet.vertex1, sizeof facet.vertex1);
        std::memcpy(&run.vertices[9 * i + 3], facet.vertex2, sizeof facet.vertex2);
        std::memcpy(&run.vertices[9 * i + 6], facet.vertex3, sizeof facet.vertex3);
        for (int k = 0; k < 3; ++k)
            run.triangles[3 * i + k] = static_cast<int>(3 * i) + k;
        run.vertexCount += 3;
    }
    return run;
}

BinaryRun readWithImporter(std::FILE* file) {
    stltest::ExposedImport importer;
    importer.file = file;
    BinaryRun run;
    run.result = importer.importBinarySTL();
    importer.file = nullptr;
    run.vertexCount = importer.vertexCount;
    if (importer.mesh) {
        const float* v = importer.mesh->getVerticesRaw();
        run.vertices.assign(v, v + 3 * static_cast<std::size_t>(importer.mesh->getNumVertices()));
        const int* t = importer.mesh->getTrianglesRaw();
        run.triangles.assign(t, t + 3 * static_cast<std::size_t>(importer.mesh->getNumTriangles()));
    }
    return run;
}

// Facets with corners and normals of every kind: ordinary, zero and -0, collinear, NaN, huge,
// infinite, subnormal.
std::string randomBinary(std::uint32_t seed, int facets) {
    std::mt19937 random(seed);
    std::vector<stltest::Facet> list;
    auto value = [&]() -> float {
        switch (random() % 16) {
        case 0:
            return 0.0f;
        case 1:
            return std::nanf("");
        case 2:
            return 3e38f;
        case 3:
            return -0.0f;
        case 4:
            return -std::numeric_limits<float>::infinity();
        case 5:
            return std::numeric_limits<float>::denorm_min();
        default:
            return static_cast<float>(static_cast<int>(random() % 2001) - 1000) / 8.0f;
        }
    };
    for (int i = 0; i < facets; ++i) {
        stltest::Facet f;
        for (stltest::Vec3* p : {&f.normal, &f.v1, &f.v2, &f.v3})
            *p = {value(), value(), value()};
        f.attribute = static_cast<std::uint16_t>(random());
        list.push_back(f);
    }
    return stltest::binaryStl(list, "random");
}

void expectSame(const std::string& bytes, bool fail, const char* what) {
    std::FILE* a = cutStream(bytes, fail);
    std::FILE* b = cutStream(bytes, fail);
    const BinaryRun want = readOneByOne(a);
    const BinaryRun got = readWithImporter(b);
    std::fclose(a);
    std::fclose(b);
    EXPECT_EQ(want.result, got.result) << what;
    EXPECT_EQ(want.vertexCount, got.vertexCount) << what;
    ASSERT_EQ(want.vertices.size(), got.vertices.size()) << what;
    if (!want.vertices.empty()) {
        EXPECT_EQ(0, std::memcmp(want.vertices.data(), got.vertices.data(),
                                 want.vertices.size() * sizeof(float)))
            << what;
    }
    EXPECT_EQ(want.triangles, got.triangles) << what;
}

TEST(BinaryReaderDiff, WholeFilesOfSeveralPieces) {
    for (int facets : {1, 2, 19999, 20000, 20001, 45001})
        expectSame(randomBinary(static_cast<std::uint32_t>(facets), facets), false, "whole");
}

TEST(BinaryReaderDiff, ReadErrorsInsideAndBetweenPieces) {
    const int facets = 45001;
    const std::string bytes = randomBinary(9, facets);
    for (const std::size_t facet : {0, 1, 19999, 20000, 20001, 40000, 45000}) {
        for (const std::size_t into : {0, 1, 49}) {
            const std::string cut = bytes.substr(0, 84 + 50 * facet + into);
            const std::string what =
                "cut at facet " + std::to_string(facet) + " + " + std::to_string(into);
            expectSame(cut, true, what.c_str());
            expectSame(cut, false, (what + ", end of file").c_str());
        }
    }
    expectSame(bytes.substr(0, 50), true, "inside the header");
}

} // namespace
