// Fuzz target: arbitrary vertices, triangles and tolerance fed to the host mesh algorithms
// (MeshMerge::merge, meshAdjTris, meshRemoveDuplicateTris, meshCompact) in a sequence chosen by
// the first byte. After each step the mesh is compared with a plain reference computation of the
// documented result, and the invariants of the step are checked; any violation aborts.
//
// Input layout:
//   byte 0      bits 0-2: sequence of steps; bit 3: coordinates are bytes (quarter units), so
//               vertices coincide often; bit 4: indices are raw 32-bit ints, else bytes;
//               bit 5: the mesh carries normals, texture coordinates and colours;
//               bit 6: byte 1 picks a special tolerance, else bytes 1-4 are its float bits
//   bytes 1-4   tolerance
//   bytes 5-6   number of vertices (little-endian, modulo 301)
//   then        the vertex coordinates (repeated cyclically when the data runs short)
//   then        the indices, three per triangle

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <znBase/List.h>
#include <znBase/Progress.h>
#include <znBase/Reference.h>
#include <znGeom/CompactMesh.h>
#include <znGeom/MeshAdjTris.h>
#include <znGeom/MeshAlgorithms.h>
#include <znGeom/MeshMerge.h>
#include <znGeom/StandInExtension.h>

#include "merge_oracle.h"
#include "mesh_invariants.h"

namespace {

using znGeom::CompactMesh;

// Reports on standard error and then aborts, so a fuzzer or the replay program sees a violated
// check as a crash of the current input.
[[noreturn]] void fail(const char* step, const std::string& what) {
    std::fprintf(stderr, "fuzz_mesh: after %s: %s\n", step, what.c_str());
    std::abort();
}

// The do/while wrapper makes the check one statement, so it can stand as the body of an unbraced
// for or if. The text in what is built only when the condition fails, so string concatenation
// costs nothing while checks pass.
#define MESH_CHECK(condition, step, what)                                                          \
    do {                                                                                           \
        if (!(condition))                                                                          \
            fail(step, what);                                                                      \
    } while (0)

// A copy of everything a step may change, to compare against.
struct Snapshot {
    // An attribute the mesh does not carry leaves its array empty. A step that drops or invents an
    // attribute on a mesh with vertices therefore shows up as a size difference in sameBits().
    std::vector<float> vertices, normals, uvs, colours;
    std::vector<int> triangles;

    explicit Snapshot(const CompactMesh& mesh) {
        const std::size_t n = static_cast<std::size_t>(mesh.getNumVertices());
        copy(vertices, mesh.getVerticesRaw(), 3 * n);
        if (mesh.hasNormals())
            copy(normals, mesh.getNormalsRaw(), 3 * n);
        if (mesh.hasUVs())
            copy(uvs, mesh.getUVsRaw(), 2 * n);
        if (mesh.hasColours())
            copy(colours, mesh.getColoursRaw(), 4 * n);
        const int* tris = mesh.getTrianglesRaw();
        triangles.assign(tris, tris + 3 * static_cast<std::size_t>(mesh.getNumTriangles()));
    }
    // Starts empty; the reference computations fill it vertex by vertex with appendVertex().
    Snapshot() = default;

    // Both counts come from the array lengths, so they stay right while a reference result is
    // still being built.
    int numVertices() const { return static_cast<int>(vertices.size() / 3); }
    int numTriangles() const { return static_cast<int>(triangles.size() / 3); }

    // Valid means that the three corners lie in 0 to n-1 and are pairwise different. With 4
    // vertices, (0, 1, 3) is valid, while (0, 1, 4), (-1, 0, 1) and (2, 2, 3) are not.
    bool validTriangle(int t) const {
        const int a = triangles[3 * t], b = triangles[3 * t + 1], c = triangles[3 * t + 2];
        const int n = numVertices();
        return a >= 0 && b >= 0 && c >= 0 && a < n && b < n && c < n && a != b && b != c && a != c;
    }
    bool allValid() const {
        for (int t = 0; t < numTriangles(); ++t)
            if (!validTriangle(t))
                return false;
        return true;
    }

    // Appends vertex v of `from` (with its attributes) to this snapshot.
    void appendVertex(const Snapshot& from, int v) {
        // Attributes empty in the source stay empty here, so the result carries the same set of
        // attributes as the snapshot it was taken from.
        append(vertices, from.vertices, v, 3);
        if (!from.normals.empty())
            append(normals, from.normals, v, 3);
        if (!from.uvs.empty())
            append(uvs, from.uvs, v, 2);
        if (!from.colours.empty())
            append(colours, from.colours, v, 4);
    }

private:
    static void copy(std::vector<float>& into, const float* from, std::size_t count) {
        into.assign(from, from + count);
    }
    // Copies the width floats that belong to vertex v: for v = 2 and width = 3 these are elements
    // 6 to 8. The two vectors must be different objects, because growing into would invalidate
    // iterators taken from it.
    static void append(std::vector<float>& into, const std::vector<float>& from, int v, int width) {
        into.insert(into.end(), from.begin() + v * width, from.begin() + (v + 1) * width);
    }
};

bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

// The mesh equals the expected snapshot exactly: vertex bits, attributes, triangles.
void expectEqual(const char* step, const CompactMesh& mesh, const Snapshot& expected) {
    const Snapshot actual(mesh);
    // Counts are compared before contents, so a wrong number of vertices is reported with both
    // numbers and not just as differing coordinates.
    MESH_CHECK(actual.numVertices() == expected.numVertices(), step,
               "vertex count " + std::to_string(actual.numVertices()) + ", expected " +
                   std::to_string(expected.numVertices()));
    MESH_CHECK(sameBits(actual.vertices, expected.vertices), step, "vertex coordinates differ");
    MESH_CHECK(sameBits(actual.normals, expected.normals), step, "normals differ");
    MESH_CHECK(sameBits(actual.uvs, expected.uvs), step, "texture coordinates differ");
    MESH_CHECK(sameBits(actual.colours, expected.colours), step, "colours differ");
    MESH_CHECK(actual.numTriangles() == expected.numTriangles(), step,
               "triangle count " + std::to_string(actual.numTriangles()) + ", expected " +
                   std::to_string(expected.numTriangles()));
    MESH_CHECK(actual.triangles == expected.triangles, step, "triangles differ");
}

// The mesh_invariants.h checks hand back a text: empty when the rule holds, otherwise the
// description that is printed.
void expectInvariant(const char* step, const std::string& violation) {
    MESH_CHECK(violation.empty(), step, violation);
}

bool finiteVertex(const Snapshot& s, int v) {
    return std::isfinite(s.vertices[3 * v]) && std::isfinite(s.vertices[3 * v + 1]) &&
           std::isfinite(s.vertices[3 * v + 2]);
}

// Works in double, since the difference of two large floats, or its square, can overflow a float:
// coordinates near 3e38 give squares near 1e77, well within double range. Callers pass only
// vertices with finite coordinates.
double distance(const Snapshot& s, int a, int b) {
    double sum = 0;
    for (int c = 0; c < 3; ++c) {
        const double d = double(s.vertices[3 * a + c]) - double(s.vertices[3 * b + c]);
        sum += d * d;
    }
    return std::sqrt(sum);
}

// The documented merge, done the slow way, with the kept vertices' attributes.
Snapshot referenceMerge(const Snapshot& in, float tolerance, bool& borderline) {
    // The oracle returns the indices of the kept vertices, the resulting triangles and a flag for
    // inputs whose exact result cannot be decided. Attributes are not passed to it; they are
    // fetched afterwards through the kept indices.
    const stltest::MergeOracle oracle = stltest::bruteForceMerge(
        in.vertices.data(), in.numVertices(), in.triangles.data(), in.numTriangles(), tolerance);
    borderline = oracle.borderline;
    Snapshot out;
    for (const int v : oracle.kept)
        out.appendVertex(in, v);
    // Taken over unchanged, so these triangles must already use the new numbers of the kept
    // vertices for the comparison with the merged mesh to hold.
    out.triangles = oracle.triangles;
    return out;
}

// What holds after a merge even when the exact result cannot be decided.
void checkMergeInvariants(const char* step, const CompactMesh& mesh, const Snapshot& before,
                          float tolerance) {
    expectInvariant(step, meshcheck::indicesInRange(mesh));
    expectInvariant(step, meshcheck::noRepeatedCorner(mesh));
    const Snapshot after(mesh);
    MESH_CHECK(after.numVertices() <= before.numVertices(), step, "vertex count grew");
    MESH_CHECK(after.numTriangles() <= before.numTriangles(), step, "triangle count grew");
    // Kept vertices are original vertices, in their original order.
    int next = 0;
    // Greedy subsequence search over the 12 bytes of each position. With originals A B C D and
    // kept A C, A matches at 0, B is skipped and C matches at 2. Taking the earliest match is
    // enough, since it leaves the most originals for the vertices that follow.
    for (int v = 0; v < after.numVertices(); ++v) {
        while (next < before.numVertices() &&
               std::memcmp(&before.vertices[3 * next], &after.vertices[3 * v], 12) != 0)
            ++next;
        MESH_CHECK(next < before.numVertices(), step, "a kept vertex is not an original one");
        // Moves past the matched original, so that one original cannot account for two kept
        // vertices.
        ++next;
    }
    // Vertices with a NaN or infinite coordinate have to survive a merge one by one, duplicates
    // included, so their number must not change.
    int nonFiniteBefore = 0, nonFiniteAfter = 0;
    for (int v = 0; v < before.numVertices(); ++v)
        nonFiniteBefore += !finiteVertex(before, v);
    for (int v = 0; v < after.numVertices(); ++v)
        nonFiniteAfter += !finiteVertex(after, v);
    MESH_CHECK(nonFiniteBefore == nonFiniteAfter, step, "a non-finite vertex was merged");
    // Zero, negative, infinite and NaN tolerances skip the distance test. The factor leaves room
    // for rounding in the merge: at a tolerance of 0.25, two kept vertices must be more than
    // 0.2499975 apart.
    if (std::isfinite(tolerance) && tolerance > 0)
        for (int a = 0; a < after.numVertices(); ++a)
            for (int b = a + 1; b < after.numVertices(); ++b)
                if (finiteVertex(after, a) && finiteVertex(after, b))
                    MESH_CHECK(distance(after, a, b) > double(tolerance) * (1 - 1e-5), step,
                               "two kept vertices lie within the tolerance");
}

void runMerge(const char* step, CompactMesh& mesh, float tolerance) {
    // The snapshot and the reference result have to be taken first, because the merge changes the
    // mesh in place.
    const Snapshot before(mesh);
    bool borderline = false;
    const Snapshot expected = referenceMerge(before, tolerance, borderline);
    {
        znUtil::Progress progress;
        const zn::list<znGeom::MeshPlacement> placements;
        znGeom::MeshMerge merge(mesh, placements, tolerance);
        // The statistics are shared by the mesh algorithms, so they are reset right before the
        // merge; the counts read below then cover this merge alone.
        znGeom::resetMeshAlgorithmStats();
        merge.merge(progress);
        const znGeom::MeshAlgorithmStats& stats = znGeom::meshAlgorithmStats();
        // Each vertex that disappeared must have been counted as merged, and each triangle that
        // disappeared as degenerate. This holds for borderline inputs too, so it is checked before
        // the two cases part.
        MESH_CHECK(stats.verticesMerged == before.numVertices() - mesh.getNumVertices(), step,
                   "verticesMerged disagrees with the vertex count");
        MESH_CHECK(stats.degenerateRemoved == before.numTriangles() - mesh.getNumTriangles(), step,
                   "degenerateRemoved disagrees with the triangle count");
    }
    // When the oracle cannot decide the exact result, a bitwise comparison could reject a correct
    // merge, so only the general rules are checked.
    if (borderline)
        checkMergeInvariants(step, mesh, before, tolerance);
    else
        expectEqual(step, mesh, expected);
}

// The table stores one row of triangle numbers per vertex, row v running from offsets[v] to
// offsets[v + 1]. The check goes both ways: listed entries must be right, and required entries
// must be listed.
void checkAdjacency(const CompactMesh& mesh, const znGeom::MeshAdjTris& table) {
    const char* step = "meshAdjTris";
    const Snapshot s(mesh);
    MESH_CHECK(table.getNumVertices() == s.numVertices(), step, "vertex count");
    MESH_CHECK(table.getNumTriangles() == s.numTriangles(), step, "triangle count");
    // Returns before offsets is indexed, so nothing is demanded of that array for a mesh without
    // vertices.
    if (s.numVertices() == 0)
        return;
    MESH_CHECK(table.offsets[0] == 0, step, "first offset");
    MESH_CHECK(table.offsets[table.offsets.size() - 1] == static_cast<int>(table.triangles.size()),
               step, "last offset");
    std::size_t expectedEntries = 0;
    for (int v = 0; v < s.numVertices(); ++v) {
        MESH_CHECK(table.offsets[v] <= table.offsets[v + 1], step, "offsets decrease");
        // Starting at -1 lets triangle 0 come first. Strictly increasing rows also rule out
        // listing a triangle twice for one vertex, and the range is tested before the triangle is
        // looked up.
        int previous = -1;
        for (const int* t = table.begin(v); t != table.end(v); ++t) {
            MESH_CHECK(*t > previous && *t < s.numTriangles(), step, "row not increasing");
            const int* tri = &s.triangles[3 * *t];
            MESH_CHECK(tri[0] == v || tri[1] == v || tri[2] == v, step, "triangle not on vertex");
            previous = *t;
        }
    }
    const int n = s.numVertices();
    for (int t = 0; t < s.numTriangles(); ++t) {
        const int* tri = &s.triangles[3 * t];
        bool inRange = true;
        for (int c = 0; c < 3; ++c)
            inRange = inRange && tri[c] >= 0 && tri[c] < n;
        // A triangle with any corner out of range must appear in no row, not even in those of its
        // good corners. It adds nothing to the expected total, so a listed one is caught by the
        // final count.
        if (!inRange)
            continue;
        // A repeated corner counts once: triangle (4, 4, 7) adds two entries, one in row 4 and one
        // in row 7.
        for (int c = 0; c < 3; ++c) {
            bool repeat = false;
            for (int e = 0; e < c; ++e)
                repeat = repeat || tri[e] == tri[c];
            if (repeat)
                continue;
            ++expectedEntries;
            bool listed = false;
            for (const int* u = table.begin(tri[c]); u != table.end(tri[c]); ++u)
                listed = listed || *u == t;
            MESH_CHECK(listed, step, "triangle " + std::to_string(t) + " missing from a row");
        }
    }
    // The required entries were all found and no row repeats one, so equal totals prove that there
    // are no others.
    MESH_CHECK(table.triangles.size() == expectedEntries, step, "extra entries");
}

void runRemoveDuplicates(CompactMesh& mesh) {
    const char* step = "meshRemoveDuplicateTris";
    const Snapshot before(mesh);
    {
        // The table describes the mesh as it is now, so nothing may change the triangles between
        // building it and handing it to the removal.
        znGeom::MeshAdjTris table;
        znGeom::meshAdjTris(mesh, table);
        checkAdjacency(mesh, table);
        znGeom::meshRemoveDuplicateTris(mesh, table);
    }
    const Snapshot after(mesh);
    MESH_CHECK(sameBits(after.vertices, before.vertices), step, "vertices changed");
    MESH_CHECK(after.numTriangles() <= before.numTriangles(), step, "triangle count grew");
    // With only valid triangles the result is fully determined: the first of each set of
    // duplicates stays, in input order and with its own corner order. Starting from a copy of
    // before also demands unchanged vertices and attributes.
    if (before.allValid()) {
        Snapshot expected = before;
        expected.triangles.clear();
        std::map<std::array<int, 3>, bool> seen;
        for (int t = 0; t < before.numTriangles(); ++t) {
            std::array<int, 3> key = {before.triangles[3 * t], before.triangles[3 * t + 1],
                                      before.triangles[3 * t + 2]};
            // Sorting makes the key independent of corner order and winding: (5, 2, 9), (9, 5, 2)
            // and (2, 9, 5) all become (2, 5, 9).
            std::sort(key.begin(), key.end());
            // The second member of emplace's result is true only when the key was new, so later
            // duplicates are left out.
            if (seen.emplace(key, true).second)
                expected.triangles.insert(expected.triangles.end(), &before.triangles[3 * t],
                                          &before.triangles[3 * t] + 3);
        }
        expectEqual(step, mesh, expected);
        return;
    }
    // Invalid triangles have no documented fate; the result must still be a subsequence of the
    // input without duplicates among its valid triangles.
    int next = 0;
    // The same greedy search as for merged vertices, here over the three ints of a triangle.
    // Corner order counts, so a triangle whose corners were rotated is not accepted as the
    // original.
    for (int t = 0; t < after.numTriangles(); ++t) {
        while (next < before.numTriangles() &&
               std::memcmp(&before.triangles[3 * next], &after.triangles[3 * t], 12) != 0)
            ++next;
        MESH_CHECK(next < before.numTriangles(), step, "a triangle that was not in the input");
        ++next;
    }
    std::map<std::array<int, 3>, bool> seen;
    for (int t = 0; t < after.numTriangles(); ++t) {
        if (!after.validTriangle(t))
            continue;
        std::array<int, 3> key = {after.triangles[3 * t], after.triangles[3 * t + 1],
                                  after.triangles[3 * t + 2]};
        std::sort(key.begin(), key.end());
        MESH_CHECK(seen.emplace(key, true).second, step, "duplicate triangle left");
    }
}

void runCompact(CompactMesh& mesh) {
    const char* step = "meshCompact";
    const Snapshot before(mesh);
    Snapshot expected;
    // Holds -1 for unused vertices and first 0 as a mark for used ones, then the new number. With
    // 5 vertices and the triangle (1, 4, 3) the marks are -1 0 -1 0 0, the numbers -1 0 -1 1 2,
    // and the triangle becomes (0, 2, 1).
    std::vector<int> newIndex(static_cast<std::size_t>(before.numVertices()), -1);
    for (int t = 0; t < before.numTriangles(); ++t)
        if (before.validTriangle(t))
            for (int c = 0; c < 3; ++c)
                newIndex[static_cast<std::size_t>(before.triangles[3 * t + c])] = 0;
    // Each vertex is visited once, so a new number 0 is not mistaken for the mark. Going in
    // ascending order keeps the used vertices in their original order.
    for (int v = 0; v < before.numVertices(); ++v)
        if (newIndex[static_cast<std::size_t>(v)] == 0) {
            // The number must be read before the append, while the count still equals the index
            // the vertex is about to get.
            newIndex[static_cast<std::size_t>(v)] = expected.numVertices();
            expected.appendVertex(before, v);
        }
    // Invalid triangles are dropped from the expected result, and they did not mark their corners
    // as used either.
    for (int t = 0; t < before.numTriangles(); ++t)
        if (before.validTriangle(t))
            for (int c = 0; c < 3; ++c)
                expected.triangles.push_back(
                    newIndex[static_cast<std::size_t>(before.triangles[3 * t + c])]);
    {
        znUtil::Progress progress;
        znGeom::meshCompact(mesh, progress);
    }
    expectEqual(step, mesh, expected);
    expectInvariant(step, meshcheck::everyVertexUsed(mesh));
}

// Reads the input front to back; past its end every read gives zero.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}
    std::uint8_t byte() { return pos < size ? data[pos++] : 0; }
    std::uint32_t word() {
        // Puts the first byte lowest whatever the host's byte order: 00 00 80 3F gives 0x3F800000,
        // which is 1.0 as a float.
        std::uint32_t w = 0;
        for (int i = 0; i < 4; ++i)
            w |= std::uint32_t(byte()) << (8 * i);
        return w;
    }
    // skip() can move pos beyond the end, where the plain subtraction would wrap to a huge
    // unsigned value.
    std::size_t remaining() const { return pos < size ? size - pos : 0; }
    const std::uint8_t* here() const { return data + pos; }
    void skip(std::size_t n) { pos += n; }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos = 0;
};

// The modulo maps any byte onto the 15 entries, so 17 picks entry 2, 1.0e-5. Among them are both
// zeros, 0.25 as the step between byte coordinates, the smallest denormal, a value near the float
// maximum, negatives, infinities and NaN.
float specialTolerance(std::uint8_t pick) {
    const float inf = std::numeric_limits<float>::infinity();
    const float table[] = {0.0f,  -0.0f, 1.0e-5f, 0.25f,   0.3f,
                           0.5f,  1.0f,  2.0f,    1.0e30f, inf,
                           -1.0f, -inf,  1e-45f,  3.0e38f, std::numeric_limits<float>::quiet_NaN()};
    return table[pick % (sizeof table / sizeof table[0])];
}

// Keeps the pairwise distance check at no more than 300 * 299 / 2 = 44850 pairs.
constexpr int maxVertices = 300;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    const std::uint8_t mode = in.byte();
    // For example, a first byte of 0x2B gives sequence 3 with byte coordinates, byte indices and
    // attributes, and the tolerance taken from raw bits.
    const int sequence = mode & 7;
    const bool byteCoordinates = mode & 8;
    const bool wordIndices = mode & 16;
    const bool attributes = mode & 32;
    float tolerance;
    if (mode & 64) {
        tolerance = specialTolerance(in.byte());
        // The pick used one of the four tolerance bytes; skipping the rest keeps the vertex count
        // at byte 5 in both forms.
        in.skip(3);
    } else {
        // Any bit pattern is let through, so negative, denormal, infinite and NaN tolerances occur
        // here as well.
        const std::uint32_t bits = in.word();
        std::memcpy(&tolerance, &bits, sizeof tolerance);
    }
    const int numVertices = (in.byte() | (in.byte() << 8)) % (maxVertices + 1);

    // Coordinates, repeated cyclically when the data runs short.
    const std::size_t coordinateBytes = byteCoordinates ? 1 : 4;
    std::size_t available = std::min(in.remaining(), 3 * coordinateBytes * numVertices);
    // Cuts to whole coordinates: 10 bytes left with 4-byte coordinates give 8, and the other 2
    // stay in the input for the indices.
    available -= available % coordinateBytes;
    const std::uint8_t* coordinates = in.here();
    in.skip(available);
    std::vector<float> xyz(3 * static_cast<std::size_t>(numVertices), 0.0f);
    const std::size_t valuesGiven = available / coordinateBytes;
    // With no values given the loop does not run, which avoids a modulo by zero and leaves all
    // coordinates at 0. With two values a and b, the first vertex is (a, b, a) and the second (b,
    // a, b).
    for (std::size_t i = 0; i < xyz.size() && valuesGiven; ++i) {
        const std::uint8_t* at = coordinates + (i % valuesGiven) * coordinateBytes;
        if (byteCoordinates)
            xyz[i] = static_cast<float>(static_cast<std::int8_t>(*at)) * 0.25f;
        else
            std::memcpy(&xyz[i], at, sizeof(float));
    }

    std::vector<int> indices;
    // Stops while a whole index is still available, so the zeros that Input returns past its end
    // never become indices.
    while (in.remaining() >= (wordIndices ? 4 : 1)) {
        if (wordIndices) {
            const std::uint32_t w = in.word();
            int index;
            std::memcpy(&index, &w, sizeof index);
            indices.push_back(index);
        } else {
            // Byte indices reach 255 and may exceed the vertex count, so out-of-range corners
            // occur in this form too.
            indices.push_back(in.byte());
        }
    }
    // One or two indices left over at the end form no triangle and are ignored.
    const int numTriangles = static_cast<int>(indices.size() / 3);

    // Attributes that echo the position, so that a vertex that lost its attributes shows.
    std::vector<float> uv, colour;
    for (int v = 0; attributes && v < numVertices; ++v) {
        uv.insert(uv.end(), {xyz[3 * v], xyz[3 * v + 1]});
        colour.insert(colour.end(), {xyz[3 * v], xyz[3 * v + 1], xyz[3 * v + 2], 1.0f});
    }
    // The casts rely on the mesh types being tightly packed floats: three for a vertex or normal,
    // two for texture coordinates and four for a colour.
    const auto* vertexData = reinterpret_cast<const znGeom::MeshVertex*>(xyz.data());
    zn::Reference<CompactMesh> mesh(new CompactMesh(
        numVertices, vertexData,
        attributes ? reinterpret_cast<const znGeom::MeshNormal*>(xyz.data()) : nullptr,
        attributes ? reinterpret_cast<const znGeom::MeshUV*>(uv.data()) : nullptr,
        attributes ? reinterpret_cast<const znGeom::MeshColour*>(colour.data()) : nullptr));
    // The array must have its size before the indices are copied in. They go in unchecked, so the
    // first step of a sequence can meet repeated and out-of-range corners.
    mesh->resizeTriangleArray(numTriangles);
    if (numTriangles)
        std::memcpy(mesh->getTrianglesRaw(), indices.data(),
                    3 * static_cast<std::size_t>(numTriangles) * sizeof(int));

    // Each step takes its own snapshot of the mesh as the previous step left it, so a violation is
    // reported for the step that caused it.
    switch (sequence) {
    case 0:
        runMerge("merge", *mesh, tolerance);
        break;
    case 1: // what the importer does by default
        runMerge("merge", *mesh, tolerance);
        runRemoveDuplicates(*mesh);
        break;
    case 2:
        runCompact(*mesh);
        break;
    case 3:
        runRemoveDuplicates(*mesh);
        break;
    case 4:
        runCompact(*mesh);
        runMerge("merge after compaction", *mesh, tolerance);
        runRemoveDuplicates(*mesh);
        break;
    case 5:
        runMerge("merge", *mesh, tolerance);
        runCompact(*mesh);
        break;
    case 6:
        // No step has dropped invalid triangles yet, so the adjacency table and the duplicate
        // removal have to cope with them here.
        runRemoveDuplicates(*mesh);
        runCompact(*mesh);
        break;
    case 7: // a second merge with the same tolerance must find nothing left to merge
        runMerge("merge", *mesh, tolerance);
        runMerge("second merge", *mesh, tolerance);
        break;
    }
    return 0;
}
