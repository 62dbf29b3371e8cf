// Writes a binary STL file of a triangulated square grid, streamed row by row so that memory
// stays small whatever the size. Every inner grid point is a corner of six facets, so the
// vertex merge has real work: 3 corners per facet in the file, about 1/6 of that after merging.
//
//   make_big_stl OUTPUT FACETS      (FACETS is rounded up to an even number)

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void put32(unsigned char*& at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        *at++ = static_cast<unsigned char>(value >> (8 * i));
}

void putFloat(unsigned char*& at, float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    put32(at, bits);
}

void putFacet(unsigned char*& at, const float (&corners)[3][3]) {
    const float normal[3] = {0, 0, 1};
    for (float c : normal)
        putFloat(at, c);
    for (const auto& corner : corners)
        for (float c : corner)
            putFloat(at, c);
    *at++ = 0;
    *at++ = 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s OUTPUT FACETS\n", argv[0]);
        return 2;
    }
    const std::uint64_t wanted = std::strtoull(argv[2], nullptr, 10);
    const std::uint64_t quads = (wanted + 1) / 2;
    const auto columns = static_cast<std::uint64_t>(std::ceil(std::sqrt(double(quads))));
    const std::uint64_t facets = 2 * quads;
    if (facets > 0xFFFFFFFFull) {
        std::fprintf(stderr, "too many facets for a binary STL count\n");
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    unsigned char head[84] = {};
    std::memcpy(head, "big grid", 8);
    unsigned char* at = head + 80;
    put32(at, static_cast<std::uint32_t>(facets));
    std::fwrite(head, sizeof head, 1, out);

    std::vector<unsigned char> row(columns * 2 * 50);
    std::uint64_t written = 0;
    for (std::uint64_t y = 0; written < quads; ++y) {
        at = row.data();
        for (std::uint64_t x = 0; x < columns && written < quads; ++x, ++written) {
            const float x0 = float(x), x1 = float(x + 1), y0 = float(y), y1 = float(y + 1);
            putFacet(at, {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}});
            putFacet(at, {{x0, y0, 0}, {x1, y1, 0}, {x0, y1, 0}});
        }
        if (std::fwrite(row.data(), 1, static_cast<std::size_t>(at - row.data()), out) !=
            static_cast<std::size_t>(at - row.data())) {
            std::perror("write");
            return 1;
        }
    }
    if (std::fclose(out) != 0) {
        std::perror("close");
        return 1;
    }
    std::printf("%llu facets, %llu bytes\n", static_cast<unsigned long long>(facets),
                static_cast<unsigned long long>(84 + 50 * facets));
    return 0;
}
