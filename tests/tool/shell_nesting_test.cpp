// Which way each shell faces, from how the shells nest: parts, voids and parts inside voids,
// whichever way each shell came wound, in whatever order the shells come; shells that touch;
// shells that take no part (open, inconsistently wound, a mesh with a non-finite vertex).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <numeric>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "MeshAnalysis.h"
#include "ShellNesting.h"
#include "mesh_builder.h"

namespace {

using Vec = std::array<float, 3>;

enum class Kind {
    cube,        // the box from `lower` to `upper`
    openCube,    // the same without its top
    flippedFace, // the same with one triangle run the other way: inconsistently wound
    octahedron,  // the corners at the middles of the box's sides
    tetrahedron, // the box's lower corner and its three neighbours
    cap,         // the box's upper corner and the lower corner's three neighbours
    sphere,      // the sphere in the box (a UV sphere of 24 segments and 12 bands)
};

struct ShellSpec {
    Kind kind;
    Vec lower, upper;
    bool outwards = true; // counterclockwise seen from outside
};

ShellSpec cube(Vec lower, Vec upper, bool outwards) {
    return {Kind::cube, lower, upper, outwards};
}
ShellSpec cube(float lower, float upper, bool outwards) {
    return cube({lower, lower, lower}, {upper, upper, upper}, outwards);
}

// Meshes built shell by shell, each shell's vertices its own unless welded afterwards.
class MeshParts {
public:
    void add(const ShellSpec& spec) {
        switch (spec.kind) {
        case Kind::cube:
        case Kind::openCube:
        case Kind::flippedFace:
            addCube(spec);
            break;
        case Kind::octahedron:
            addOctahedron(spec);
            break;
        case Kind::tetrahedron:
        case Kind::cap:
            addTetrahedron(spec);
            break;
        case Kind::sphere:
            addSphere(spec, 24, 12);
            break;
        }
    }

    // One vertex for each distinct position: shells that touch at a corner share its vertex.
    void weld() {
        std::map<std::tuple<float, float, float>, int> index;
        std::vector<int> of(points.size());
        stltest::Points welded;
        for (std::size_t v = 0; v < points.size(); ++v) {
            const auto [at, fresh] = index.try_emplace(
                std::make_tuple(points[v].x, points[v].y, points[v].z), welded.size());
            if (fresh)
                welded.push_back(points[v]);
            of[v] = at->second;
        }
        for (znGeom::MeshTriangle& t : triangles)
            t = {of[t.a], of[t.b], of[t.c]};
        points = welded;
    }

    stltest::Points points;
    stltest::Triangles triangles;

private:
    int vertex(float x, float y, float z) {
        points.push_back({x, y, z});
        return static_cast<int>(points.size()) - 1;
    }
    void triangle(bool outwards, int a, int b, int c) {
        triangles.push_back(outwards ? znGeom::MeshTriangle{a, b, c}
                                     : znGeom::MeshTriangle{a, c, b});
    }

    void addCube(const ShellSpec& s) {
        int corner[8];
        for (int i = 0; i < 8; ++i)
            corner[i] = vertex(i & 1 ? s.upper[0] : s.lower[0], i & 2 ? s.upper[1] : s.lower[1],
                               i & 4 ? s.upper[2] : s.lower[2]);
        // Each side counterclockwise seen from outside; the top last.
        const int sides[6][4] = {{0, 2, 3, 1}, {0, 1, 5, 4}, {2, 6, 7, 3},
                                 {0, 4, 6, 2}, {1, 3, 7, 5}, {4, 5, 7, 6}};
        for (int side = 0; side < (s.kind == Kind::openCube ? 5 : 6); ++side) {
            const int* q = sides[side];
            triangle(s.outwards, corner[q[0]], corner[q[1]], corner[q[2]]);
            triangle(s.outwards != (s.kind == Kind::flippedFace && side == 0), corner[q[0]],
                     corner[q[2]], corner[q[3]]);
        }
    }

    void addOctahedron(const ShellSpec& s) {
        Vec mid;
        for (int k = 0; k < 3; ++k)
            mid[k] = (s.lower[k] + s.upper[k]) / 2;
        int end[3][2]; // along each axis, its lower then its upper corner
        for (int k = 0; k < 3; ++k)
            for (int side = 0; side < 2; ++side) {
                Vec p = mid;
                p[k] = side ? s.upper[k] : s.lower[k];
                end[k][side] = vertex(p[0], p[1], p[2]);
            }
        // An octant's face runs x, y, z counterclockwise seen from outside when an odd number
        // of the octant's signs are positive.
        for (int sx = 0; sx < 2; ++sx)
            for (int sy = 0; sy < 2; ++sy)
                for (int sz = 0; sz < 2; ++sz) {
                    const bool counterclockwise = (sx + sy + sz) % 2 == 1;
                    triangle(s.outwards == counterclockwise, end[0][sx], end[1][sy], end[2][sz]);
                }
    }

    void addTetrahedron(const ShellSpec& s) {
        const int x = vertex(s.upper[0], s.lower[1], s.lower[2]);
        const int y = vertex(s.lower[0], s.upper[1], s.lower[2]);
        const int z = vertex(s.lower[0], s.lower[1], s.upper[2]);
        if (s.kind == Kind::cap) {
            const int u = vertex(s.upper[0], s.upper[1], s.upper[2]);
            triangle(s.outwards, x, z, y);
            triangle(s.outwards, u, x, y);
            triangle(s.outwards, u, y, z);
            triangle(s.outwards, u, z, x);
            return;
        }
        const int o = vertex(s.lower[0], s.lower[1], s.lower[2]);
        triangle(s.outwards, o, y, x);
        triangle(s.outwards, o, x, z);
        triangle(s.outwards, o, z, y);
        triangle(s.outwards, x, y, z);
    }

    void addSphere(const ShellSpec& s, int segments, int bands) {
        Vec centre, radius;
        for (int k = 0; k < 3; ++k) {
            centre[k] = (s.lower[k] + s.upper[k]) / 2;
            radius[k] = (s.upper[k] - s.lower[k]) / 2;
        }
        auto at = [&](double polar, double azimuth) {
            return vertex(
                static_cast<float>(centre[0] + radius[0] * std::sin(polar) * std::cos(azimuth)),
                static_cast<float>(centre[1] + radius[1] * std::sin(polar) * std::sin(azimuth)),
                static_cast<float>(centre[2] + radius[2] * std::cos(polar)));
        };
        const double pi = std::acos(-1.0);
        const int north = vertex(centre[0], centre[1], centre[2] + radius[2]);
        std::vector<std::vector<int>> ring(bands - 1);
        for (int r = 1; r < bands; ++r)
            for (int g = 0; g < segments; ++g)
                ring[r - 1].push_back(at(pi * r / bands, 2 * pi * g / segments));
        const int south = vertex(centre[0], centre[1], centre[2] - radius[2]);
        for (int g = 0; g < segments; ++g) {
            const int next = (g + 1) % segments;
            triangle(s.outwards, north, ring[0][g], ring[0][next]);
            for (int r = 0; r + 1 < bands - 1; ++r) {
                triangle(s.outwards, ring[r][g], ring[r + 1][g], ring[r + 1][next]);
                triangle(s.outwards, ring[r][g], ring[r + 1][next], ring[r][next]);
            }
            triangle(s.outwards, south, ring[bands - 2][next], ring[bands - 2][g]);
        }
    }
};

struct Nested {
    stlio::MeshMeasures measures;
    std::vector<std::uint32_t> shellOf;
    stlio::MeshNesting nesting;
};

Nested nest(const MeshParts& parts) {
    Nested out;
    const auto mesh = stltest::makeMesh(parts.points, parts.triangles);
    out.measures = stlio::measureMesh(*mesh, out.shellOf);
    out.nesting = stlio::nestShells(*mesh, out.measures, out.shellOf);
    return out;
}

Nested nest(const std::vector<ShellSpec>& shells, bool welded = false) {
    MeshParts parts;
    for (const ShellSpec& shell : shells)
        parts.add(shell);
    if (welded)
        parts.weld();
    return nest(parts);
}

// The builders wind as they are asked: each shell made outwards has a positive volume.
TEST(ShellNesting, BuildersWindAsAsked) {
    for (const Kind kind :
         {Kind::cube, Kind::octahedron, Kind::tetrahedron, Kind::cap, Kind::sphere}) {
        const Nested n =
            nest({{kind, {1, 2, 3}, {5, 7, 8}, true}, {kind, {1, 2, 3}, {5, 7, 8}, false}});
        ASSERT_EQ(n.measures.shells.size(), 2u);
        EXPECT_TRUE(n.measures.shells[0].census.closed());
        EXPECT_GT(n.measures.shells[0].signedVolume, 0);
        EXPECT_EQ(n.measures.shells[1].signedVolume, -n.measures.shells[0].signedVolume);
    }
}

struct NestCase {
    const char* name;
    std::vector<ShellSpec> shells; // each one shell, in this order
    std::vector<long long> depth;
    std::vector<bool> turn;
    double volume;
    bool welded = false; // one vertex per position: shells that touch share vertices
};

// Nested cubes 0..10, 2..8 and 4..6, or 0..10, 1..9, 2..8 and 3..7: the solid is the outer
// cube less the second, plus the third, less the fourth.
const NestCase nestCases[] = {
    {"one_cube_outwards", {cube(0, 10, true)}, {0}, {false}, 1000},
    {"one_cube_inwards", {cube(0, 10, false)}, {0}, {true}, 1000},
    {"hollow_void_inwards", {cube(0, 10, true), cube(3, 7, false)}, {0, 1}, {false, false}, 936},
    {"hollow_void_outwards", {cube(0, 10, true), cube(3, 7, true)}, {0, 1}, {false, true}, 936},
    {"hollow_all_inwards", {cube(0, 10, false), cube(3, 7, false)}, {0, 1}, {true, false}, 936},
    {"hollow_all_turned", {cube(0, 10, false), cube(3, 7, true)}, {0, 1}, {true, true}, 936},
    {"hollow_void_first", {cube(3, 7, false), cube(0, 10, true)}, {1, 0}, {false, false}, 936},
    {"part_in_void",
     {cube(0, 10, true), cube(2, 8, false), cube(4, 6, true)},
     {0, 1, 2},
     {false, false, false},
     792},
    {"part_in_void_all_outwards",
     {cube(0, 10, true), cube(2, 8, true), cube(4, 6, true)},
     {0, 1, 2},
     {false, true, false},
     792},
    {"part_in_void_all_inwards",
     {cube(4, 6, false), cube(0, 10, false), cube(2, 8, false)},
     {2, 0, 1},
     {true, true, false},
     792},
    {"three_deep",
     {cube(2, 8, true), cube(0, 10, true), cube(3, 7, true), cube(1, 9, false)},
     {2, 0, 3, 1},
     {false, false, true, false},
     640},
    {"three_deep_turned",
     {cube(0, 10, false), cube(1, 9, true), cube(2, 8, false), cube(3, 7, true)},
     {0, 1, 2, 3},
     {true, true, true, true},
     640},
    // Six shells about one centre: the search tree cannot part them by place.
    {"five_deep",
     {cube(0, 12, true), cube(1, 11, true), cube(2, 10, false), cube(3, 9, true), cube(4, 8, true),
      cube(5, 7, false)},
     {0, 1, 2, 3, 4, 5},
     {false, true, true, true, false, false},
     1080},
    {"two_parts", {cube(0, 1, true), cube(5, 6, false)}, {0, 0}, {false, true}, 2},
    {"two_hollow_parts",
     {cube(0, 4, true), cube(1, 3, true), cube(10, 14, false), cube(11, 13, false)},
     {0, 1, 0, 1},
     {false, true, true, false},
     112},
    // The small cube lies in the tetrahedron's box but outside the tetrahedron.
    {"in_the_box_not_the_shell",
     {{Kind::tetrahedron, {0, 0, 0}, {10, 10, 10}}, cube(7, 8, false)},
     {0, 0},
     {false, true},
     1000.0 / 6 + 1},
    // The ray from the void's first corner runs through a corner of the octahedron, and from
    // the other void's along one of its edges.
    {"ray_through_a_corner",
     {{Kind::octahedron, {0, 0, 0}, {10, 10, 10}}, cube({4, 5, 5}, {5, 6, 6}, true)},
     {0, 1},
     {false, true},
     1000.0 / 6 - 1},
    {"ray_along_an_edge",
     {{Kind::octahedron, {0, 0, 0}, {10, 10, 10}}, cube({5, 6, 5}, {6, 7, 6}, false)},
     {0, 1},
     {false, false},
     1000.0 / 6 - 1},
    // Touching: from outside a shell is beside it, from inside within it. The first corner
    // of the inner shell tried is its lower one, here on the other surface.
    {"corners_touch_on_one_vertex",
     {cube(0, 1, true), cube(1, 2, false)},
     {0, 0},
     {false, true},
     2,
     true},
    {"corner_on_a_face_from_outside",
     {{Kind::tetrahedron, {0, 0, 0}, {10, 10, 10}}, cube({4, 3, 3}, {5, 4, 4}, false)},
     {0, 0},
     {false, true},
     1000.0 / 6 + 1},
    {"faces_touch_in_one_box",
     {{Kind::tetrahedron, {0, 0, 0}, {10, 10, 10}}, {Kind::cap, {0, 0, 0}, {10, 10, 10}}},
     {0, 0},
     {false, false},
     500},
    {"part_on_a_part",
     {cube({0, 0, 0}, {4, 4, 4}, true), cube({1, 1, 4}, {2, 2, 5}, false)},
     {0, 0},
     {false, true},
     65},
    {"void_against_the_wall",
     {cube(0, 10, true), cube({0, 3, 3}, {4, 7, 7}, true)},
     {0, 1},
     {false, true},
     936},
    {"void_in_the_corner", {cube(0, 10, false), cube(0, 5, true)}, {0, 1}, {true, true}, 875},
    {"void_in_the_corner_on_one_vertex",
     {cube(0, 10, false), cube(0, 5, false)},
     {0, 1},
     {true, false},
     875,
     true},
    {"part_against_the_void_wall",
     {cube(0, 10, true), cube(2, 8, false), cube({2, 4, 4}, {4, 6, 6}, false)},
     {0, 1, 2},
     {false, false, true},
     792},
    // A copy lies on the other's surface: neither is inside the other.
    {"copy", {cube(0, 1, true), cube(0, 1, false)}, {0, 0}, {false, true}, 2},
    // Shells that take no part: neither depth nor turn, nor any part in the others' depths.
    {"open_void",
     {cube(0, 10, true),
      {Kind::openCube, {3, 3, 3}, {7, 7, 7}, true},
      cube({4, 4, 4}, {6, 6, 6}, false)},
     {0, -1, 1},
     {false, false, false},
     992},
    {"inconsistent_void",
     {cube(0, 10, false), {Kind::flippedFace, {3, 3, 3}, {7, 7, 7}, true}},
     {0, -1},
     {true, false},
     1000},
};

void PrintTo(const NestCase& c, std::ostream* os) {
    *os << c.name;
}

class NestTest : public ::testing::TestWithParam<NestCase> {};

TEST_P(NestTest, DepthsTurnsAndVolume) {
    const NestCase& c = GetParam();
    const Nested n = nest(c.shells, c.welded);
    ASSERT_EQ(n.measures.shells.size(), c.shells.size());
    ASSERT_EQ(n.nesting.shells.size(), c.shells.size());
    long long takingPart = 0, turned = 0;
    for (std::size_t s = 0; s < c.shells.size(); ++s) {
        const stlio::ShellNesting& shell = n.nesting.shells[s];
        EXPECT_EQ(shell.depth, c.depth[s]) << "shell " << s;
        EXPECT_EQ(shell.turn, c.turn[s]) << "shell " << s;
        takingPart += c.depth[s] >= 0;
        turned += c.turn[s];
        // The solid's side: after any turn, a part's volume is positive and a void's negative.
        if (shell.takesPart()) {
            const double volume = n.measures.shells[s].signedVolume * (shell.turn ? -1 : 1);
            EXPECT_EQ(volume < 0, shell.isVoid()) << "shell " << s;
        }
    }
    EXPECT_EQ(n.nesting.shellsTakingPart, takingPart);
    EXPECT_EQ(n.nesting.shellsTurned, turned);
    EXPECT_NEAR(n.nesting.volume, c.volume, 1e-9 * c.volume);
}

INSTANTIATE_TEST_SUITE_P(Shells, NestTest, ::testing::ValuesIn(nestCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each void's outer shell is the innermost that holds it: the part it is in.
TEST(ShellNesting, OuterIsTheInnermostContainer) {
    const Nested n = nest({cube(2, 8, true), cube(0, 10, true), cube(3, 7, true),
                           cube(20, 21, true), cube(1, 9, false)});
    const std::uint32_t expected[] = {4, stlio::noShell, 0, stlio::noShell, 1};
    for (std::size_t s = 0; s < 5; ++s)
        EXPECT_EQ(n.nesting.shells[s].outer, expected[s]) << "shell " << s;
}

// A sphere with a spherical void off its centre, and a sphere in a cube's void: the shells
// are nowhere aligned with the axes, the rays cross them at no special place.
struct SphereCase {
    const char* name;
    std::vector<ShellSpec> shells;
    std::vector<long long> depth;
};

const SphereCase sphereCases[] = {
    {"sphere_with_void",
     {{Kind::sphere, {-10, -10, -10}, {10, 10, 10}, true},
      {Kind::sphere, {-3.3f, -5.1f, -4.7f}, {6.1f, 4.3f, 4.7f}, false}},
     {0, 1}},
    {"sphere_with_void_both_outwards",
     {{Kind::sphere, {-10, -10, -10}, {10, 10, 10}, true},
      {Kind::sphere, {-3.3f, -5.1f, -4.7f}, {6.1f, 4.3f, 4.7f}, true}},
     {0, 1}},
    {"sphere_with_void_near_the_wall",
     {{Kind::sphere, {-10, -10, -10}, {10, 10, 10}, false},
      {Kind::sphere, {5.5f, -1, -1}, {9.25f, 1, 1}, false}},
     {0, 1}},
    {"sphere_in_a_hollow_cube",
     {cube(-12, 12, true),
      cube(-11, 11, false),
      {Kind::sphere, {-10, -10, -10}, {10, 10, 10}, false}},
     {0, 1, 2}},
    // The first corner tried is the sphere's north pole, on the other surface, where the ray
    // from it runs in the face's plane or into the other shell: only other corners can tell.
    {"void_hanging_from_the_ceiling",
     {cube(0, 10, true), {Kind::sphere, {3, 3, 6}, {7, 7, 10}, true}},
     {0, 1}},
    {"needle_touching_a_face_from_outside",
     {{Kind::octahedron, {0, 0, 0}, {10, 10, 10}, false},
      {Kind::sphere, {2 - 1.0f / 64, 3 - 1.0f / 64, 3}, {2 + 1.0f / 64, 3 + 1.0f / 64, 5}, true}},
     {0, 0}},
    // The box of each is the other's: the void's is found holding the part's and the
    // part's holding the void's, one listed before the other.
    {"void_touching_every_wall",
     {{Kind::sphere, {0, 0, 0}, {10, 10, 10}, true}, cube(0, 10, false)},
     {1, 0}},
    {"spheres_apart",
     {{Kind::sphere, {0, 0, 0}, {2, 2, 2}, false},
      {Kind::sphere, {2.5f, 0, 0}, {4.5f, 2, 2}, true}},
     {0, 0}},
};

void PrintTo(const SphereCase& c, std::ostream* os) {
    *os << c.name;
}

class SphereTest : public ::testing::TestWithParam<SphereCase> {};

TEST_P(SphereTest, VoidsAreFoundAndTheVolumeIsTheSolids) {
    const SphereCase& c = GetParam();
    const Nested n = nest(c.shells);
    ASSERT_EQ(n.nesting.shells.size(), c.shells.size());
    double expected = 0;
    for (std::size_t s = 0; s < c.shells.size(); ++s) {
        const stlio::ShellNesting& shell = n.nesting.shells[s];
        EXPECT_EQ(shell.depth, c.depth[s]) << "shell " << s;
        const double volume = n.measures.shells[s].signedVolume;
        const bool even = c.depth[s] % 2 == 0;
        EXPECT_EQ(shell.turn, even ? volume < 0 : volume > 0) << "shell " << s;
        expected += even ? std::fabs(volume) : -std::fabs(volume);
    }
    EXPECT_DOUBLE_EQ(n.nesting.volume, expected);
}

INSTANTIATE_TEST_SUITE_P(Spheres, SphereTest, ::testing::ValuesIn(sphereCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Many shells: a 4 x 4 x 4 grid of hollow cubes, some of them holding a small part in their
// void, all inside one container, the shells shuffled and wound at random. Every depth is
// known from the construction.
TEST(ShellNesting, GridOfHollowCubesInAContainer) {
    struct Made {
        ShellSpec spec;
        long long depth;
    };
    std::vector<Made> made{{cube(-2, 26, true), 0}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) {
                const Vec at{6.0f * i, 6.0f * j, 6.0f * k};
                auto box = [&](float lo, float hi) {
                    return cube({at[0] + lo, at[1] + lo, at[2] + lo},
                                {at[0] + hi, at[1] + hi, at[2] + hi}, true);
                };
                made.push_back({box(0, 4), 1});
                made.push_back({box(1, 3), 2});
                if ((i + j + k) % 2)
                    made.push_back({box(1.5f, 2.5f), 3});
            }
    std::mt19937 random(7);
    std::shuffle(made.begin(), made.end(), random);
    std::vector<ShellSpec> shells;
    double volume = 0;
    for (Made& m : made) {
        m.spec.outwards = random() % 2;
        shells.push_back(m.spec);
        const double side = m.spec.upper[0] - m.spec.lower[0];
        volume += (m.depth % 2 ? -1 : 1) * side * side * side;
    }
    const Nested n = nest(shells);
    ASSERT_EQ(n.nesting.shells.size(), made.size());
    for (std::size_t s = 0; s < made.size(); ++s) {
        EXPECT_EQ(n.nesting.shells[s].depth, made[s].depth) << "shell " << s;
        EXPECT_EQ(n.nesting.shells[s].turn, made[s].spec.outwards == (made[s].depth % 2 == 1))
            << "shell " << s;
    }
    EXPECT_DOUBLE_EQ(n.nesting.volume, volume);
}

// Without a volume (a non-finite vertex anywhere, used or not) no shell takes part.
TEST(ShellNesting, NonFiniteVertexLeavesEveryShellAsItIs) {
    for (const float bad :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        MeshParts parts;
        parts.add(cube(0, 10, false));
        parts.add(cube(3, 7, true));
        parts.points.push_back({bad, 0, 0});
        const Nested n = nest(parts);
        ASSERT_EQ(n.nesting.shells.size(), 2u);
        for (const stlio::ShellNesting& shell : n.nesting.shells) {
            EXPECT_EQ(shell.depth, -1);
            EXPECT_FALSE(shell.turn);
        }
        EXPECT_EQ(n.nesting.shellsTakingPart, 0);
        EXPECT_TRUE(stlio::turnedTriangles(n.nesting, n.shellOf).empty());
    }
}

// The triangles to turn are those of the shells to turn; dropped triangles are never turned.
TEST(ShellNesting, TurnedTrianglesFollowTheirShell) {
    MeshParts parts;
    parts.add(cube(0, 10, true));
    parts.triangles.push_back({0, 0, 1}); // dropped
    parts.add(cube(3, 7, true));
    const Nested n = nest(parts);
    const std::vector<unsigned char> turned = stlio::turnedTriangles(n.nesting, n.shellOf);
    ASSERT_EQ(turned.size(), parts.triangles.size());
    for (std::size_t t = 0; t < turned.size(); ++t)
        EXPECT_EQ(turned[t] != 0, t > 12) << "triangle " << t;

    MeshParts sound;
    sound.add(cube(0, 10, true));
    sound.add(cube(3, 7, false));
    const Nested m = nest(sound);
    EXPECT_TRUE(stlio::turnedTriangles(m.nesting, m.shellOf).empty());
}

} // namespace
