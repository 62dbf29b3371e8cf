/*
 * Lays out the dense clouds either as a triangle soup in memory or as a binary STL file. Both
 * functions walk forEachCloudFacet, so facet n has the same corners in each form.
 */
#include "DenseClouds.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <znGeom/CompactMesh.h>

namespace stlbench {

void fillDenseCloudSoup(znGeom::CompactMesh& mesh, const DenseClouds& clouds) {
    mesh.resizeVertexArray(static_cast<int>(3 * clouds.facets()));
    mesh.resizeTriangleArray(static_cast<int>(clouds.facets()));
    float* vertices = mesh.getVerticesRaw();
    int* indices = mesh.getTrianglesRaw();
    // Facet 1 gets indices 3, 4, 5. The offset 3 * corner is an int reaching 9 * M^3 - 3, which
    // fits up to side 620.
    int corner = 0;
    forEachCloudFacet(clouds, [&](const float* a, const float* b, const float* c) {
        for (const float* p : {a, b, c}) {
            std::memcpy(vertices + 3 * corner, p, 3 * sizeof(float));
            indices[corner] = corner;
            ++corner;
        }
    });
}

bool writeDenseCloudSTL(const std::string& path, const DenseClouds& clouds) {
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> out(std::fopen(path.c_str(), "wb"));
    if (!out)
        return false;
    std::vector<char> buffer(1 << 20);
    std::setvbuf(out.get(), buffer.data(), _IOFBF, buffer.size());
    // Little-endian throughout, as the format has it; x86-64 stores floats and ints so.
    unsigned char lead[84] = {};
    std::snprintf(reinterpret_cast<char*>(lead), 80, "binary dense clouds");
    const auto count = static_cast<std::uint32_t>(clouds.facets());
    std::memcpy(lead + 80, &count, sizeof count);
    bool ok = std::fwrite(lead, sizeof lead, 1, out.get()) == 1;
    forEachCloudFacet(clouds, [&](const float* a, const float* b, const float* c) {
        // 12 floats fill 48 bytes; the last two, the attribute count, stay zero.
        unsigned char record[50] = {};
        const float normal[3] = {0.0f, 0.0f, 1.0f};
        int at = 0;
        for (const float* p : {normal, a, b, c}) {
            std::memcpy(record + at, p, 3 * sizeof(float));
            at += 12;
        }
        std::fwrite(record, sizeof record, 1, out.get());
    });
    // The stream's error flag is sticky, so one check covers every record written above.
    ok = ok && !std::ferror(out.get());
    // Closing flushes the tail still in `buffer`, so it must happen while `buffer` lives, and its
    // failure counts too.
    return std::fclose(out.release()) == 0 && ok;
}

} // namespace stlbench
