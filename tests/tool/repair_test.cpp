// stlio --repair as a user runs it: each kind of damage written as STL bytes, repaired, and the
// file written read back by numpy-stl and imported again by stlio; its counts, closedness and
// volume compared with the undamaged part, and no figure of the edge census worse than before.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "read_back.h"
#include "stl_bytes.h"
#include "tool_run.h"

namespace {

using nlohmann::json;
using stltest::Facet;
using stltest::Vec3;
using stltool::runTool;

Facet facet(Vec3 a, Vec3 b, Vec3 c) {
    const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    Facet f;
    f.v1 = a, f.v2 = b, f.v3 = c;
    if (length > 0)
        f.normal = {float(nx / length), float(ny / length), float(nz / length)};
    return f;
}

// The cube [0, 10]^3 with each side an n x n grid of squares, two triangles each,
// counterclockwise seen from outside: volume 1000. Grid points are exact in floats.
std::vector<Facet> gridCube(int n, Vec3 offset = {0, 0, 0}, float size = 10) {
    std::vector<Facet> facets;
    const float h = size / static_cast<float>(n);
    for (int a = 0; a < 3; ++a)
        for (int side = 0; side < 2; ++side) {
            const auto point = [&](int u, int v) {
                float p[3];
                p[a] = side * size;
                p[(a + 1) % 3] = static_cast<float>(u) * h;
                p[(a + 2) % 3] = static_cast<float>(v) * h;
                return Vec3{p[0] + offset.x, p[1] + offset.y, p[2] + offset.z};
            };
            for (int u = 0; u < n; ++u)
                for (int v = 0; v < n; ++v) {
                    const Vec3 p00 = point(u, v), p10 = point(u + 1, v), p11 = point(u + 1, v + 1),
                               p01 = point(u, v + 1);
                    if (side == 1) {
                        facets.push_back(facet(p00, p10, p11));
                        facets.push_back(facet(p00, p11, p01));
                    } else {
                        facets.push_back(facet(p00, p11, p10));
                        facets.push_back(facet(p00, p01, p11));
                    }
                }
        }
    return facets;
}

bool touches(const Facet& f, Vec3 p) {
    const auto same = [&](const Vec3& v) { return v.x == p.x && v.y == p.y && v.z == p.z; };
    return same(f.v1) || same(f.v2) || same(f.v3);
}

std::vector<Facet> without(std::vector<Facet> facets,
                           const std::function<bool(const Facet&)>& gone) {
    std::erase_if(facets, gone);
    return facets;
}

Facet turned(Facet f) {
    std::swap(f.v2, f.v3);
    f.normal = {-f.normal.x, -f.normal.y, -f.normal.z};
    return f;
}

std::vector<Facet> joined(std::vector<Facet> a, const std::vector<Facet>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The first facet of the top side (z = 10) of gridCube(1) is (0,0,10) (10,0,10) (10,10,10)
// after the x and y sides; found by its corners instead, so the order may change.
std::size_t topFacet(const std::vector<Facet>& facets, Vec3 a, Vec3 b) {
    for (std::size_t i = 0; i < facets.size(); ++i)
        if (touches(facets[i], a) && touches(facets[i], b) && facets[i].v1.z == 10 &&
            facets[i].v2.z == 10 && facets[i].v3.z == 10)
            return i;
    return facets.size();
}

// The cube whose top triangle along the edge (10,0,10)-(10,10,10) is split at the edge's middle,
// the side x = 10 not: a T-junction crack, open along the two halves and the whole edge. With
// `sliver`, the crack is closed by a triangle of no area on the whole edge instead.
std::vector<Facet> crackedCube(bool sliver, bool turnedSide = false) {
    std::vector<Facet> facets = gridCube(1);
    const Vec3 a{10, 0, 10}, b{10, 10, 10}, m{10, 5, 10};
    const std::size_t i = topFacet(facets, a, b);
    const Vec3 apex = facets[i].v1;
    facets.erase(facets.begin() + static_cast<std::ptrdiff_t>(i));
    facets.push_back(facet(apex, a, m));
    facets.push_back(facet(apex, m, b));
    if (turnedSide)
        for (Facet& f : facets)
            if (f.v1.x == 10 && f.v2.x == 10 && f.v3.x == 10)
                f = turned(f);
    if (sliver)
        facets.push_back(facet(a, b, m));
    return facets;
}

// The cube whose top side is moved by 5e-5 in x: beyond the importer's merge tolerance (1e-5),
// within the crack tolerance (1e-5 of the box's diagonal, 1.7e-4).
std::vector<Facet> shiftedTop() {
    std::vector<Facet> facets = gridCube(2);
    for (Facet& f : facets)
        if (f.v1.z == 10 && f.v2.z == 10 && f.v3.z == 10)
            for (Vec3* v : {&f.v1, &f.v2, &f.v3})
                v->x += 5e-5f;
    return facets;
}

struct RepairCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> options;
    double volume;    // of the undamaged part
    bool closed;      // the repaired part is closed
    const char* step; // the step that must have done something: "steps.STEP.COUNT" in JSON
    const char* count;
};

class RepairRun : public ::testing::Test {
protected:
    json run(const std::string& file, std::vector<std::string> args) {
        args.insert(args.begin(), {"--json", file});
        const auto result = runTool(args, scratch);
        EXPECT_EQ(result.status, 0) << result.err;
        const json document = json::parse(result.out, nullptr, false);
        EXPECT_FALSE(document.is_discarded()) << result.out;
        return document.is_discarded() ? json() : document["files"][0];
    }
    stltest::TempDir scratch;
};

TEST_F(RepairRun, EachDamageIsRepairedAndReadsBackClosedWithTheUndamagedVolume) {
    const std::vector<Facet> cube = gridCube(1);
    const std::vector<Facet> fine = gridCube(8);
    std::vector<Facet> flippedFace = cube;
    flippedFace[5] = turned(flippedFace[5]);
    // Two shells, the small one inside out: both turned to face outwards by their nesting.
    std::vector<Facet> small = gridCube(1, {20, 20, 20}, 2);
    for (Facet& f : small)
        f = turned(f);
    // A cube with a void, the void's shell facing outwards: turned to face into the void.
    const std::vector<Facet> cavity = gridCube(1, {4, 4, 4}, 2);
    // Two triangles of the top side that share only a corner, (5, 5, 10).
    const std::vector<Facet> sharedCorner = without(fine, [](const Facet& f) {
        const auto in = [&](float x0, float y0) {
            for (const Vec3& v : {f.v1, f.v2, f.v3})
                if (v.z != 10 || v.x < x0 || v.x > x0 + 1.25f || v.y < y0 || v.y > y0 + 1.25f)
                    return false;
            return true;
        };
        return (in(3.75f, 3.75f) && touches(f, {5, 5, 10}) && touches(f, {3.75f, 5, 10})) ||
               (in(5, 5) && touches(f, {5, 5, 10}) && touches(f, {6.25f, 5, 10}));
    });
    // A U-shaped hole in the top side, its centroid in the notch between the arms: no fan from
    // there covers it, and beyond the bound its ears are clipped.
    const std::vector<Facet> uHole = without(fine, [](const Facet& f) {
        if (!(f.v1.z == 10 && f.v2.z == 10 && f.v3.z == 10))
            return false;
        const float x = (f.v1.x + f.v2.x + f.v3.x) / 3 / 1.25f,
                    y = (f.v1.y + f.v2.y + f.v3.y) / 3 / 1.25f;
        const bool bar = y > 1 && y < 2 && x > 1 && x < 6;
        const bool arms = y > 2 && y < 7 && ((x > 1 && x < 2) || (x > 5 && x < 6));
        return bar || arms;
    });
    const RepairCase cases[] = {
        {"one triangle missing",
         stltest::asciiStl({cube.begin() + 1, cube.end()}),
         {},
         1000,
         true,
         "holes",
         "filled"},
        {"one side missing",
         stltest::asciiStl({cube.begin() + 2, cube.end()}),
         {},
         1000,
         true,
         "holes",
         "filled"},
        // The corner itself is gone: its cap, about a thousandth of the volume, stays cut off.
        {"corner cap missing",
         stltest::asciiStl(without(fine,
                                   [](const Facet& f) {
                                       return touches(f, {10, 10, 10});
                                   })),
         {},
         1000,
         true,
         "holes",
         "filled"},
        // The triangles around a vertex on an edge of the cube: a hole bent over the edge.
        {"hole that is not planar",
         stltest::binaryStl(without(fine,
                                    [](const Facet& f) {
                                        return touches(f, {10, 5, 10});
                                    })),
         {},
         1000,
         true,
         "holes",
         "filled"},
        {"hole beyond the bound, not star-shaped",
         stltest::asciiStl(uHole),
         {"--max-hole-edges", "3"},
         1000,
         true,
         "holes",
         "largeFilled"},
        {"two holes sharing a vertex",
         stltest::asciiStl(sharedCorner),
         {},
         1000,
         true,
         "holes",
         "filled"},
        {"flipped face",
         stltest::asciiStl(flippedFace),
         {},
         1000,
         true,
         "winding",
         "trianglesFlipped"},
        {"flipped shell",
         stltest::asciiStl(joined(cube, small)),
         {},
         1008,
         true,
         "orientation",
         "shellsTurned"},
        {"void facing outwards",
         stltest::asciiStl(joined(cube, cavity)),
         {},
         992,
         true,
         "orientation",
         "voidsTurned"},
        {"T-junction crack",
         stltest::asciiStl(crackedCube(false)),
         {},
         1000,
         true,
         "cracks",
         "edgesSplit"},
        // The side across the crack wound the other way: closing the crack and the winding
        // are checked together.
        {"T-junction crack between sides wound apart",
         stltest::asciiStl(crackedCube(false, true)),
         {},
         1000,
         true,
         "cracks",
         "edgesSplit"},
        {"crack of apart vertices",
         stltest::binaryStl(shiftedTop()),
         {},
         1000,
         true,
         "cracks",
         "verticesWelded"},
        // A sliver in a part that is damaged besides (a triangle of the bottom missing).
        {"sliver",
         stltest::asciiStl(
             without(crackedCube(true),
                     [](const Facet& f) {
                         return f.v1.z == 0 && f.v2.z == 0 && f.v3.z == 0 && touches(f, {10, 0, 0});
                     })),
         {},
         1000,
         true,
         "degenerate",
         "flipped"},
        {"loose fragment",
         stltest::asciiStl(joined(cube, {facet({30, 30, 30}, {31, 30, 30}, {30, 31, 30})})),
         {"--remove-fragments", "2"},
         1000,
         true,
         "fragments",
         "shellsRemoved"},
    };
    for (const RepairCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string in = scratch.write("in.stl", c.bytes);
        const std::string out = scratch.path("out.stl");
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"--repair", "-o", out});
        const json file = run(in, args);
        ASSERT_TRUE(file.contains("repair")) << file.dump(1);
        const json& repair = file["repair"];
        EXPECT_GT(repair["steps"][c.step][c.count].get<long long>(), 0) << repair.dump(1);
        // Never worse, figure by figure.
        for (const char* figure : {"openEdges", "nonManifoldEdges", "inconsistentEdges"})
            EXPECT_LE(repair["after"][figure], repair["before"][figure]) << figure;
        EXPECT_EQ(repair["after"]["closed"], c.closed) << repair.dump(1);

        // numpy-stl reads the written file facing outwards with the part's volume.
        const std::array<double, 3> back = stltest::readBack(STLIO_READ_BACK, out);
        EXPECT_EQ(back[1], repair["after"]["triangles"].get<double>());
        EXPECT_NEAR(back[2], c.volume, 0.01 * c.volume);
        // And the importer finds it closed and consistent, with that volume.
        const json again = run(out, {});
        EXPECT_EQ(again["mesh"]["closed"], c.closed);
        EXPECT_EQ(again["mesh"]["orientation"]["consistent"], true);
        EXPECT_NEAR(again["mesh"]["volume"].get<double>(), c.volume, 0.01 * c.volume);
        EXPECT_EQ(again["mesh"]["triangles"], repair["after"]["triangles"]);
    }
}

TEST_F(RepairRun, AnIntactPartComesOutAsWithoutTheRepair) {
    const std::pair<const char*, std::string> inputs[] = {
        {"binary", stltest::binaryStl(gridCube(3))},
        {"ascii", stltest::asciiStl(gridCube(3))},
        {"two shells", stltest::binaryStl(joined(gridCube(1), gridCube(1, {20, 0, 0})))},
        // Closed and consistently wound with a triangle of no area: sound as a solid, kept.
        {"closed with a sliver", stltest::asciiStl(crackedCube(true))},
    };
    for (const auto& [name, bytes] : inputs) {
        SCOPED_TRACE(name);
        const std::string in = scratch.write("intact.stl", bytes);
        const json plain = run(in, {"-o", scratch.path("plain.stl")});
        const json repaired = run(in, {"--repair", "-o", scratch.path("repaired.stl")});
        EXPECT_EQ(repaired["repair"]["changed"], false);
        EXPECT_EQ(stltool::readWhole(scratch.path("plain.stl")),
                  stltool::readWhole(scratch.path("repaired.stl")));
        EXPECT_EQ(repaired["repair"]["before"], repaired["repair"]["after"]);
    }
}

TEST_F(RepairRun, ALoopBeyondTheBoundIsClosedByAFanAndWithinItByTheLeastWeightPatch) {
    const std::vector<Facet> fine = gridCube(8);
    // The whole top side missing: a loop of 32 edges.
    const std::string in =
        scratch.write("open.stl", stltest::asciiStl(without(fine, [](const Facet& f) {
                          return f.v1.z == 10 && f.v2.z == 10 && f.v3.z == 10;
                      })));
    for (const auto& [bound, beyond] : {std::pair{"31", 1}, std::pair{"32", 0}}) {
        SCOPED_TRACE(bound);
        const json file = run(in, {"--repair", "--max-hole-edges", bound});
        const json& holes = file["repair"]["steps"]["holes"];
        EXPECT_EQ(holes["filled"], 1);
        EXPECT_EQ(holes["largeFilled"], beyond);
        EXPECT_EQ(holes["tooLarge"], 0);
        EXPECT_EQ(file["repair"]["after"]["closed"], true);
        EXPECT_NEAR(file["repair"]["after"]["volume"].get<double>(), 1000, 1e-3);
        // The fan adds a vertex at the loop's centre; the patch uses the loop's own.
        EXPECT_EQ(file["repair"]["after"]["vertices"].get<long long>(),
                  file["repair"]["before"]["vertices"].get<long long>() + beyond);
    }
}

TEST_F(RepairRun, TheTextReportGivesEachStepAndTheOptionsNeedRepair) {
    std::vector<Facet> cube = gridCube(1);
    cube.erase(cube.begin());
    const std::string in = scratch.write("part.stl", stltest::asciiStl(cube));
    const auto text = runTool({"-q", "--repair", in}, scratch);
    EXPECT_EQ(text.status, 0) << text.err;
    for (const char* line : {"before repair", "cracks", "degenerate", "winding", "holes",
                             "orientation", "after repair"})
        EXPECT_NE(text.out.find(std::string("  ") + line), std::string::npos) << line;
    EXPECT_NE(text.out.find("1 found, 1 filled with 1 triangle"), std::string::npos) << text.out;
    for (const char* option : {"--remove-fragments", "--max-hole-edges", "--crack-tolerance"}) {
        const auto refused = runTool({option, "3", in}, scratch);
        EXPECT_EQ(refused.status, 64) << option;
        EXPECT_NE(refused.err.find("is for --repair"), std::string::npos) << refused.err;
    }
}

TEST_F(RepairRun, EveryFileOfACollectionIsRepairedInOrder) {
    std::vector<Facet> cube = gridCube(2);
    const std::string folder = scratch.path("parts");
    std::filesystem::create_directory(folder);
    for (int i = 0; i < 6; ++i) {
        std::vector<Facet> damaged(cube.begin() + i, cube.end());
        scratch.write("parts/p" + std::to_string(i) + ".stl", stltest::binaryStl(damaged));
    }
    const auto result = runTool(
        {"--json", "-j", "3", "--repair", "-o", scratch.path("fixed") + "/", folder}, scratch);
    ASSERT_EQ(result.status, 0) << result.err;
    const json document = json::parse(result.out);
    ASSERT_EQ(document["files"].size(), 6u);
    for (int i = 0; i < 6; ++i) {
        const json& file = document["files"][static_cast<std::size_t>(i)];
        EXPECT_EQ(file["repair"]["before"]["triangles"], 48 - i);
        EXPECT_EQ(file["repair"]["after"]["closed"], true) << file.dump(1);
        const std::array<double, 3> back = stltest::readBack(
            STLIO_READ_BACK, scratch.path("fixed/p" + std::to_string(i) + ".stl"));
        EXPECT_NEAR(back[2], 1000, 1e-3);
    }
}

TEST_F(RepairRun, EachSolidOfAFileOfSeveralIsRepairedBeforeTheyAreWelded) {
    const std::vector<Facet> big = gridCube(1), small = gridCube(1, {20, 20, 20}, 2);
    const std::string in = scratch.write(
        "solids.stl", stltest::asciiStl({big.begin() + 1, big.end()}, "big") +
                          stltest::asciiStl({small.begin() + 2, small.end()}, "small"));
    const std::string out = scratch.path("welded.stl");
    const json file = run(in, {"--split-solids", "--repair", "-o", out});
    ASSERT_EQ(file["solids"].size(), 2u);
    EXPECT_EQ(file["solids"][0]["repair"]["steps"]["holes"]["filled"], 1);
    EXPECT_EQ(file["solids"][1]["repair"]["steps"]["holes"]["trianglesAdded"], 2);
    const std::array<double, 3> back = stltest::readBack(STLIO_READ_BACK, out);
    EXPECT_EQ(back[1], 24);
    EXPECT_NEAR(back[2], 1008, 1e-3);
}

} // namespace
