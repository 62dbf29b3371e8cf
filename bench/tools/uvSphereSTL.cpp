/*
 * Picks a UV sphere for a wanted facet count and writes it as a binary or ASCII STL file. The
 * writer first computes the table of distinct positions, then walks the facets as triples of
 * indices into that table, so the index arithmetic of the walk must match the order in which the
 * table was filled. Both file forms share that walk and the normal computed from each facet's
 * corners, and differ only in how a facet is put into the stream.
 */
#include "uvSphereSTL.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace stlbench {

namespace {

struct Point {
    float x, y, z;
};

// Positions: the north pole, then each latitude ring from north to south, then the south pole.
// Each position is computed once, so every facet that shares a corner repeats the same bits.
std::vector<Point> spherePositions(const UvSphere& s, float radius) {
    // Ring r (from 1) and segment s land at index 1 + (r - 1) * segments + s. With 3 segments and
    // 2 bands, index 0 is the north pole, 1 to 3 the ring at the equator and 4 the south pole.
    std::vector<Point> points;
    points.reserve(static_cast<std::size_t>(s.positions()));
    points.push_back({0.0f, 0.0f, radius});
    const double pi = std::acos(-1.0);
    for (int ring = 1; ring < s.bands; ++ring) {
        const double theta = pi * ring / s.bands;
        for (int seg = 0; seg < s.segments; ++seg) {
            const double phi = 2.0 * pi * seg / s.segments;
            points.push_back({static_cast<float>(radius * std::sin(theta) * std::cos(phi)),
                              static_cast<float>(radius * std::sin(theta) * std::sin(phi)),
                              static_cast<float>(radius * std::cos(theta))});
        }
    }
    points.push_back({0.0f, 0.0f, -radius});
    return points;
}

// Calls `emit(a, b, c)` for every facet, corners counterclockwise seen from outside.
template <typename Emit>
void forEachFacet(const UvSphere& s, Emit&& emit) {
    const int south = 1 + s.segments * (s.bands - 1);
    auto ringPoint = [&](int ring, int seg) {
        // The modulo closes the ring: seg + 1 equal to segments gives the ring's first point
        // again, not the first point of the next ring.
        return 1 + (ring - 1) * s.segments + seg % s.segments;
    };
    for (int seg = 0; seg < s.segments; ++seg)
        emit(0, ringPoint(1, seg), ringPoint(1, seg + 1));
    // Each quad between neighbouring rings is split along its diagonal a-d. With two bands this
    // loop does not run, and both polar fans meet on the one ring.
    for (int ring = 1; ring + 1 < s.bands; ++ring) {
        for (int seg = 0; seg < s.segments; ++seg) {
            const int a = ringPoint(ring, seg), b = ringPoint(ring, seg + 1);
            const int c = ringPoint(ring + 1, seg), d = ringPoint(ring + 1, seg + 1);
            emit(a, c, d);
            emit(a, d, b);
        }
    }
    // The ring corners are taken in the reverse order of the north fan, which keeps the facets at
    // this pole facing outward too.
    for (int seg = 0; seg < s.segments; ++seg)
        emit(south, ringPoint(s.bands - 1, seg + 1), ringPoint(s.bands - 1, seg));
}

Point unitNormal(const Point& a, const Point& b, const Point& c) {
    const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    // A facet without area has no direction; the zero vector avoids a division by zero.
    if (length == 0.0)
        return {0.0f, 0.0f, 0.0f};
    return {static_cast<float>(nx / length), static_cast<float>(ny / length),
            static_cast<float>(nz / length)};
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Shifting makes the byte order independent of the host: 1,000,000 (0x000F4240) is stored as 40 42
// 0F 00.
void putLE32(unsigned char* out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<unsigned char>(value >> (8 * i));
}

void putFloat(unsigned char* out, float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    putLE32(out, bits);
}

// The printf conversion of one number of `form`.
const char* numberFormat(StlForm form) {
    switch (form) {
    case StlForm::asciiRoundTrip:
        return "%.9g";
    case StlForm::asciiFixed:
        return "%f";
    default:
        return "%e";
    }
}

} // namespace

bool stlFormNamed(const std::string& name, StlForm& form) {
    // Names are compared through stlFormName(), so the two functions cannot disagree. A new form
    // has to be added to this list as well, and `form` keeps its value when nothing matches.
    for (StlForm f :
         {StlForm::binary, StlForm::asciiRoundTrip, StlForm::asciiExponent, StlForm::asciiFixed}) {
        if (name == stlFormName(f)) {
            form = f;
            return true;
        }
    }
    return false;
}

const char* stlFormName(StlForm form) {
    switch (form) {
    case StlForm::binary:
        return "binary";
    case StlForm::asciiRoundTrip:
        return "g9";
    case StlForm::asciiExponent:
        return "e";
    case StlForm::asciiFixed:
        return "f";
    }
    return "?";
}

UvSphere uvSphereForFacets(std::int64_t facets) {
    // facets = 2 * segments * rings, with rings = bands - 1 close to segments / 2.
    const std::int64_t half = facets < 6 ? 3 : facets / 2;
    UvSphere best{3, 2};
    for (std::int64_t total = half; total >= 3; --total) {
        std::int64_t rings = static_cast<std::int64_t>(std::llround(std::sqrt(total / 2.0)));
        // Searches downward from the ideal ring count for a divisor of total. 1,000,000 facets
        // give total 500,000 and r = 500, which divides it: 1000 segments, 501 bands. For 14
        // facets total is 7, r = 2 fails and r = 1 gives 7 segments, 2 bands.
        for (std::int64_t r = std::max<std::int64_t>(1, rings); r >= 1; --r) {
            if (total % r == 0 && total / r >= 3)
                return {static_cast<int>(total / r), static_cast<int>(r + 1)};
        }
    }
    return best;
}

bool writeUvSphereSTL(const std::string& path, const UvSphere& sphere, StlForm form, float radius,
                      const std::string& name) {
    std::unique_ptr<std::FILE, FileCloser> out(std::fopen(path.c_str(), "wb"));
    if (!out)
        return false;
    const std::vector<Point> points = spherePositions(sphere, radius);
    std::vector<char> buffer(1 << 20);
    // Must come before the first write. The stream uses this buffer until it is closed, so the
    // close at the end has to happen while the vector still exists.
    std::setvbuf(out.get(), buffer.data(), _IOFBF, buffer.size());
    bool ok = true;
    if (form != StlForm::binary) {
        const std::string number = numberFormat(form);
        const std::string normalLine =
            "  facet normal " + number + " " + number + " " + number + "\n    outer loop\n";
        const std::string vertexLine =
            "      vertex " + number + " " + number + " " + number + "\n";
        ok = std::fprintf(out.get(), "solid %s\n", name.c_str()) > 0;
        forEachFacet(sphere, [&](int ia, int ib, int ic) {
            const Point &a = points[ia], &b = points[ib], &c = points[ic];
            const Point n = unitNormal(a, b, c);
            std::fprintf(out.get(), normalLine.c_str(), n.x, n.y, n.z);
            for (const Point* p : {&a, &b, &c})
                std::fprintf(out.get(), vertexLine.c_str(), p->x, p->y, p->z);
            std::fputs("    endloop\n  endfacet\n", out.get());
        });
        std::fprintf(out.get(), "endsolid %s\n", name.c_str());
    } else {
        unsigned char lead[84] = {};
        // At most 79 characters and a terminator are written, so a long name is cut and never
        // reaches the count at byte 80. The leading word also keeps the header from starting with
        // "solid", the mark of an ASCII file.
        std::snprintf(reinterpret_cast<char*>(lead), 80, "binary %s", name.c_str());
        putLE32(lead + 80, static_cast<std::uint32_t>(sphere.facets()));
        ok = std::fwrite(lead, sizeof lead, 1, out.get()) == 1;
        forEachFacet(sphere, [&](int ia, int ib, int ic) {
            const Point &a = points[ia], &b = points[ib], &c = points[ic];
            const Point n = unitNormal(a, b, c);
            // Twelve floats fill 48 bytes; the last two, the attribute count, stay zero.
            unsigned char record[50] = {};
            int at = 0;
            for (const Point* p : {&n, &a, &b, &c}) {
                putFloat(record + at, p->x);
                putFloat(record + at + 4, p->y);
                putFloat(record + at + 8, p->z);
                at += 12;
            }
            std::fwrite(record, sizeof record, 1, out.get());
        });
    }
    // The stream's error flag is sticky, so one check covers the unchecked writes of the facets.
    ok = ok && !std::ferror(out.get());
    // Closing flushes what is still buffered and can itself fail, for instance on a full disk. It
    // stands before `ok` so that the file is closed even after an earlier error.
    return std::fclose(out.release()) == 0 && ok;
}

} // namespace stlbench
