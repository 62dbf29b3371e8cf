#pragma once

// Orientation tests on points with float coordinates whose sign is always the sign of the exact
// value, however near the points come to a line or a plane. Each is first worked in doubles
// with a bound on the rounding error of that evaluation; only when the value lies within the
// bound is it worked again exactly, as a sum of doubles kept without loss (an expansion). The
// inputs must be finite.

namespace stlio::detail {

// The sign (-1, 0 or 1) of (b - a) x (c - a) in the plane of coordinates i and j (0 for x, 1
// for y, 2 for z): positive when a, b, c turn counterclockwise with axis i to the right and
// axis j up.
int orient2d(const float* a, const float* b, const float* c, int i, int j) noexcept;

// The sign of (d - a) . ((b - a) x (c - a)): positive when d lies on the side of the plane
// through a, b, c that their counterclockwise turn faces, zero when it lies in that plane.
int orient3d(const float* a, const float* b, const float* c, const float* d) noexcept;

// The same signs worked exactly every time, without the first evaluation in doubles.
int orient2dExact(const float* a, const float* b, const float* c, int i, int j) noexcept;
int orient3dExact(const float* a, const float* b, const float* c, const float* d) noexcept;

} // namespace stlio::detail
