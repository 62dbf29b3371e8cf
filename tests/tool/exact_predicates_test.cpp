// The analysis's orientation tests against integer arithmetic: points on grids fine enough that
// doubles get the sign wrong near a line or a plane, each coordinate an exact multiple of a
// power of two so that 128-bit integers give the true determinant; and points at the ends of
// the float range, where only the exact sum can tell a plane from a point just off it.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>

#include "ExactPredicates.h"

namespace {

using Point = std::array<float, 3>;
using Int = __int128;

// `v` times 2^scale as an integer; the test fails where that is not exact.
Int scaled(float v, int scale) {
    const double s = std::ldexp(static_cast<double>(v), scale);
    EXPECT_EQ(s, std::floor(s)) << v << " is not a multiple of 2^-" << scale;
    return static_cast<Int>(s);
}

int signOf(Int v) {
    return (v > 0) - (v < 0);
}

int referenceOrient2d(const Point& a, const Point& b, const Point& c, int i, int j, int scale) {
    const Int ui = scaled(b[i], scale) - scaled(a[i], scale);
    const Int uj = scaled(b[j], scale) - scaled(a[j], scale);
    const Int vi = scaled(c[i], scale) - scaled(a[i], scale);
    const Int vj = scaled(c[j], scale) - scaled(a[j], scale);
    return signOf(ui * vj - uj * vi);
}

int referenceOrient3d(const Point& a, const Point& b, const Point& c, const Point& d, int scale) {
    Int u[3], v[3], w[3];
    for (int k = 0; k < 3; ++k) {
        u[k] = scaled(b[k], scale) - scaled(a[k], scale);
        v[k] = scaled(c[k], scale) - scaled(a[k], scale);
        w[k] = scaled(d[k], scale) - scaled(a[k], scale);
    }
    // (d - a) . (u x v)
    return signOf(w[0] * (u[1] * v[2] - u[2] * v[1]) + w[1] * (u[2] * v[0] - u[0] * v[2]) +
                  w[2] * (u[0] * v[1] - u[1] * v[0]));
}

// The plain evaluation in doubles, to show that the grids reach where it fails.
int naiveOrient2d(const Point& a, const Point& b, const Point& c) {
    const double v = (static_cast<double>(b[0]) - a[0]) * (static_cast<double>(c[1]) - a[1]) -
                     (static_cast<double>(b[1]) - a[1]) * (static_cast<double>(c[0]) - a[0]);
    return (v > 0) - (v < 0);
}

int naiveOrient3d(const Point& a, const Point& b, const Point& c, const Point& d) {
    double u[3], v[3], w[3];
    for (int k = 0; k < 3; ++k) {
        u[k] = static_cast<double>(b[k]) - a[k];
        v[k] = static_cast<double>(c[k]) - a[k];
        w[k] = static_cast<double>(d[k]) - a[k];
    }
    const double det = w[0] * (u[1] * v[2] - u[2] * v[1]) + w[1] * (u[2] * v[0] - u[0] * v[2]) +
                       w[2] * (u[0] * v[1] - u[1] * v[0]);
    return (det > 0) - (det < 0);
}

// The neighbours of (2^-30, 2^-30) a float step apart, against the line through (12, 12) and
// (24, 24): in doubles, the differences to the far corners lose the low bits of the near one.
// Every point of the grid, each of the three corners in turn the moving one, in every plane of
// coordinates.
TEST(ExactPredicates, Orient2dNearALine) {
    int naiveWrong = 0;
    for (int di = 0; di < 64; ++di)
        for (int dj = 0; dj < 64; ++dj) {
            const float px = 0x1p-30f + static_cast<float>(di - 32) * 0x1p-53f;
            const float py = 0x1p-30f + static_cast<float>(dj - 32) * 0x1p-53f;
            const Point p{px, py, 0.0f}, q{12.0f, 12.0f, 0.0f}, r{24.0f, 24.0f, 0.0f};
            const Point rotated[3][3] = {{p, q, r}, {q, r, p}, {r, p, q}};
            const int expected = referenceOrient2d(p, q, r, 0, 1, 54);
            for (const auto& [a, b, c] : rotated) {
                ASSERT_EQ(stlio::detail::orient2d(a.data(), b.data(), c.data(), 0, 1), expected)
                    << di << " " << dj;
                ASSERT_EQ(stlio::detail::orient2dExact(a.data(), b.data(), c.data(), 0, 1),
                          expected);
                ASSERT_EQ(stlio::detail::orient2d(b.data(), a.data(), c.data(), 0, 1), -expected);
                naiveWrong += naiveOrient2d(a, b, c) != expected;
            }
            // The same points laid in the (y, z) and (z, x) planes.
            const Point pyz{0.0f, px, py}, qyz{0.0f, 12.0f, 12.0f}, ryz{0.0f, 24.0f, 24.0f};
            ASSERT_EQ(stlio::detail::orient2d(pyz.data(), qyz.data(), ryz.data(), 1, 2), expected);
            const Point pzx{py, 0.0f, px}, qzx{12.0f, 0.0f, 12.0f}, rzx{24.0f, 0.0f, 24.0f};
            ASSERT_EQ(stlio::detail::orient2d(pzx.data(), qzx.data(), rzx.data(), 2, 0), expected);
        }
    EXPECT_GT(naiveWrong, 0);
}

// Random triangles with coordinates on a grid of 2^-14 below 256, and points on their plane
// (whole-number combinations of the corners) or one grid step off it.
TEST(ExactPredicates, Orient3dNearAPlane) {
    std::mt19937 random(20240601);
    std::uniform_int_distribution<int> coordinate(-(1 << 22) + 1, (1 << 22) - 1);
    std::uniform_int_distribution<int> weight(-1, 1);
    std::uniform_int_distribution<int> step(-1, 1);
    std::uniform_int_distribution<int> axis(0, 2);
    int naiveWrong = 0, onPlane = 0;
    for (int trial = 0; trial < 4000; ++trial) {
        Point a, b, c, d;
        for (int k = 0; k < 3; ++k) {
            a[k] = std::ldexp(static_cast<float>(coordinate(random)), -14);
            b[k] = std::ldexp(static_cast<float>(coordinate(random)), -14);
            c[k] = std::ldexp(static_cast<float>(coordinate(random)), -14);
        }
        const double s = weight(random), t = weight(random);
        double off[3] = {0, 0, 0};
        if (trial % 2)
            off[axis(random)] = std::ldexp(static_cast<double>(step(random)), -14);
        for (int k = 0; k < 3; ++k)
            d[k] = static_cast<float>(a[k] + s * (b[k] - a[k]) + t * (c[k] - a[k]) + off[k]);
        const int expected = referenceOrient3d(a, b, c, d, 14);
        ASSERT_EQ(stlio::detail::orient3d(a.data(), b.data(), c.data(), d.data()), expected)
            << "trial " << trial;
        ASSERT_EQ(stlio::detail::orient3dExact(a.data(), b.data(), c.data(), d.data()), expected);
        // An even permutation keeps the sign, an odd one turns it.
        ASSERT_EQ(stlio::detail::orient3d(b.data(), c.data(), a.data(), d.data()), expected);
        ASSERT_EQ(stlio::detail::orient3d(b.data(), a.data(), c.data(), d.data()), -expected);
        naiveWrong += naiveOrient3d(a, b, c, d) != expected;
        onPlane += expected == 0;
    }
    EXPECT_GT(naiveWrong, 0);
    EXPECT_GT(onPlane, 0);
}

// The plane through (t, 0, 0), (0, t, 0), (0, 0, t) and points on it or off it by the least
// float there is, for t at the top of the float range, at the least normal float and in the
// subnormals: the exact sums keep every bit down to 2^-149 beside products up to 2^381.
TEST(ExactPredicates, ExtremeMagnitudes) {
    const float least = std::numeric_limits<float>::denorm_min();
    for (const float t : {0x1p127f, 0x1p-126f, least * 8}) {
        const Point a{t, 0, 0}, b{0, t, 0}, c{0, 0, t};
        // The sign is that of x + y + z - t.
        const struct {
            Point d;
            int sign;
        } spatial[] = {
            {{t, 0, 0}, 0},     {{0, t / 2, t / 2}, 0}, {{t, t, -t}, 0},
            {{t, least, 0}, 1}, {{t, -least, 0}, -1},   {{0, 0, least}, -1},
        };
        for (const auto& [d, sign] : spatial) {
            EXPECT_EQ(stlio::detail::orient3d(a.data(), b.data(), c.data(), d.data()), sign)
                << t << ": " << d[0] << " " << d[1] << " " << d[2];
            EXPECT_EQ(stlio::detail::orient3dExact(a.data(), b.data(), c.data(), d.data()), sign);
        }
        // Against the line from (t, 0) to (0, t) in (x, y): the sign is that of t - x - y.
        const struct {
            Point p;
            int sign;
        } planar[] = {
            {{t / 2, t / 2, 0}, 0}, {{t, least, 0}, -1}, {{least, t, 0}, -1}, {{0, 0, 0}, 1}};
        for (const auto& [p, sign] : planar) {
            EXPECT_EQ(stlio::detail::orient2d(a.data(), b.data(), p.data(), 0, 1), sign) << t;
            EXPECT_EQ(stlio::detail::orient2dExact(a.data(), b.data(), p.data(), 0, 1), sign);
        }
    }
}

} // namespace
