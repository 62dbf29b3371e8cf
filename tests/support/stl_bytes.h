#pragma once

// Facets, the bytes of binary and ASCII STL files holding them, and the facets of small closed
// solids.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace stltest {

struct Vec3 {
    float x, y, z;
};

struct Facet {
    Vec3 normal;
    Vec3 v1, v2, v3;
    std::uint16_t attribute = 0;
};

inline void appendLE32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

inline void appendFloat(std::string& out, float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    appendLE32(out, bits);
}

// A binary STL file: an 80-byte title (padded with zero bytes), the facet count (by default the
// number of facets given) and the facet records.
inline std::string binaryStl(const std::vector<Facet>& facets, const std::string& title = "binary",
                             std::optional<std::uint32_t> count = std::nullopt) {
    std::string out = title.substr(0, 80);
    out.resize(80, '\0');
    appendLE32(out, count ? *count : static_cast<std::uint32_t>(facets.size()));
    for (const Facet& f : facets) {
        for (const Vec3& v : {f.normal, f.v1, f.v2, f.v3}) {
            appendFloat(out, v.x);
            appendFloat(out, v.y);
            appendFloat(out, v.z);
        }
        out.push_back(static_cast<char>(f.attribute & 0xFF));
        out.push_back(static_cast<char>(f.attribute >> 8));
    }
    return out;
}

// An ASCII STL solid with one facet per entry, written as exporters write them.
inline std::string asciiStl(const std::vector<Facet>& facets, const std::string& name = "part") {
    std::string out = "solid " + name + "\n";
    char line[256];
    for (const Facet& f : facets) {
        std::snprintf(line, sizeof line, "  facet normal %g %g %g\n", f.normal.x, f.normal.y,
                      f.normal.z);
        out += line;
        out += "    outer loop\n";
        for (const Vec3& v : {f.v1, f.v2, f.v3}) {
            std::snprintf(line, sizeof line, "      vertex %.9g %.9g %.9g\n", v.x, v.y, v.z);
            out += line;
        }
        out += "    endloop\n  endfacet\n";
    }
    out += "endsolid " + name + "\n";
    return out;
}

// The facet (0,0,0), (1,0,0), (0,1,0) with normal (0,0,1): counterclockwise about its normal.
inline Facet unitFacet() {
    return {{0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
}

// The closed tetrahedron (0,0,0), (1,0,0), (0,1,0), (0,0,1): 4 corners, 4 outward facets.
inline std::vector<Facet> tetrahedronFacets() {
    const Vec3 p0{0, 0, 0}, p1{1, 0, 0}, p2{0, 1, 0}, p3{0, 0, 1};
    const float n = 0.57735026f;
    return {{{0, 0, -1}, p0, p2, p1},
            {{0, -1, 0}, p0, p1, p3},
            {{-1, 0, 0}, p0, p3, p2},
            {{n, n, n}, p1, p2, p3}};
}

// The closed unit cube: 8 corners, 12 outward facets, two per side.
inline std::vector<Facet> cubeFacets() {
    auto corner = [](int i) {
        return Vec3{static_cast<float>(i & 1), static_cast<float>((i >> 1) & 1),
                    static_cast<float>((i >> 2) & 1)};
    };
    // Each side counterclockwise seen from outside, with its outward normal.
    struct Side {
        int a, b, c, d;
        Vec3 normal;
    };
    const Side sides[] = {{0, 2, 3, 1, {0, 0, -1}}, {4, 5, 7, 6, {0, 0, 1}},
                          {0, 1, 5, 4, {0, -1, 0}}, {2, 6, 7, 3, {0, 1, 0}},
                          {0, 4, 6, 2, {-1, 0, 0}}, {1, 3, 7, 5, {1, 0, 0}}};
    std::vector<Facet> facets;
    for (const Side& s : sides) {
        facets.push_back({s.normal, corner(s.a), corner(s.b), corner(s.c)});
        facets.push_back({s.normal, corner(s.a), corner(s.c), corner(s.d)});
    }
    return facets;
}

} // namespace stltest
