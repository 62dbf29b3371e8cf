/*
 * Writes a sphere's facets as an STL file, in text or binary, and maps the forms to their names
 * and back. The writer computes the positions once, then forEachFacet hands it three indices per
 * facet. It looks up the corners, derives the normal from them and emits the facet at once, so no
 * facet list is held in memory. Write errors gather in the stream and are read at the end.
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

// Normalised cross product of the edges a-b and a-c, so the corner order sets the direction:
// (0,0,0), (1,0,0), (0,1,0) gives (0,0,1).
SpherePoint unitNormal(const SpherePoint& a, const SpherePoint& b, const SpherePoint& c) {
    const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    // A facet without area has no direction; the zero vector avoids dividing by zero, which would
    // write NaN.
    if (length == 0.0)
        return {0.0f, 0.0f, 0.0f};
    return {static_cast<float>(nx / length), static_cast<float>(ny / length),
            static_cast<float>(nz / length)};
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Shifting puts the low byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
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

// Compares against stlFormName(), so the two directions cannot disagree. `form` keeps its old
// value when no name matches.
bool stlFormNamed(const std::string& name, StlForm& form) {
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

bool writeUvSphereSTL(const std::string& path, const UvSphere& sphere, StlForm form, float radius,
                      const std::string& name) {
    std::unique_ptr<std::FILE, FileCloser> out(std::fopen(path.c_str(), "wb"));
    if (!out)
        return false;
    const std::vector<SpherePoint> points = spherePositions(sphere, radius);
    std::vector<char> buffer(1 << 20);
    // The buffer must be set before the first write, and must outlive the stream's last flush.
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
            const SpherePoint &a = points[ia], &b = points[ib], &c = points[ic];
            const SpherePoint n = unitNormal(a, b, c);
            std::fprintf(out.get(), normalLine.c_str(), n.x, n.y, n.z);
            for (const SpherePoint* p : {&a, &b, &c})
                std::fprintf(out.get(), vertexLine.c_str(), p->x, p->y, p->z);
            std::fputs("    endloop\n  endfacet\n", out.get());
        });
        std::fprintf(out.get(), "endsolid %s\n", name.c_str());
    } else {
        unsigned char lead[84] = {};
        // Writes at most 79 characters and a terminator, leaving bytes 80 to 83 for the facet
        // count. The leading "binary" keeps readers that look for "solid" from taking the file as
        // text.
        std::snprintf(reinterpret_cast<char*>(lead), 80, "binary %s", name.c_str());
        putLE32(lead + 80, static_cast<std::uint32_t>(sphere.facets()));
        ok = std::fwrite(lead, sizeof lead, 1, out.get()) == 1;
        forEachFacet(sphere, [&](int ia, int ib, int ic) {
            const SpherePoint &a = points[ia], &b = points[ib], &c = points[ic];
            const SpherePoint n = unitNormal(a, b, c);
            // Four vectors of 12 bytes fill 48; the last two, the attribute count, stay zero.
            unsigned char record[50] = {};
            int at = 0;
            for (const SpherePoint* p : {&n, &a, &b, &c}) {
                putFloat(record + at, p->x);
                putFloat(record + at + 4, p->y);
                putFloat(record + at + 8, p->z);
                at += 12;
            }
            std::fwrite(record, sizeof record, 1, out.get());
        });
    }
    // The facet writes are not checked one by one; the stream's error flag stays set after any
    // failure.
    ok = ok && !std::ferror(out.get());
    // Closing comes first in the expression so that it happens even when `ok` is false. It flushes
    // what is still buffered, so a full disk may show only here.
    return std::fclose(out.release()) == 0 && ok;
}

} // namespace stlbench
