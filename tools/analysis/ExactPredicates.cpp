#include "ExactPredicates.h"

#include <cmath>

// The exact sums below depend on each operation being rounded on its own: a product fused into
// a sum would break them. The library is built with contraction off (CMakeLists.txt).

namespace stlio::detail {

namespace {

// Half the distance from 1 to the next double: the relative error of one rounded operation.
constexpr double epsilon = 0x1p-53;
// Bounds on the error of the double evaluations below, relative to the sum of the magnitudes
// of their products (the permanent), for any finite double inputs without underflow.
constexpr double orient2dBound = (3.0 + 16.0 * epsilon) * epsilon;
constexpr double orient3dBound = (7.0 + 56.0 * epsilon) * epsilon;

int signOf(double v) noexcept {
    return (v > 0) - (v < 0);
}

// A sum of doubles held exactly: components in increasing magnitude that do not overlap, none
// zero, so that the sign of the sum is the sign of the largest.
//
// The terms added are products of two or three float coordinates, each made an exact double
// or pair of doubles. The magnitudes of such products lie between 2^-447 and 2^384, far inside
// the normal doubles, so no sum or product here overflows or loses bits to underflow.
class Expansion {
public:
    // Adds `b` exactly (Shewchuk's growth of an expansion by one double, zeros dropped).
    void add(double b) noexcept {
        double q = b;
        int kept = 0;
        for (int k = 0; k < size; ++k) {
            const double sum = q + parts[k];
            const double bVirtual = sum - q;
            const double aVirtual = sum - bVirtual;
            const double error = (q - aVirtual) + (parts[k] - bVirtual);
            q = sum;
            if (error != 0)
                parts[kept++] = error;
        }
        if (q != 0)
            parts[kept++] = q;
        size = kept;
    }

    // Adds the exact product of two floats: 48 bits at most, a double holds it.
    void addProduct(float x, float y, int sign) noexcept {
        add(sign * (static_cast<double>(x) * static_cast<double>(y)));
    }

    // Adds the exact product of three floats as two doubles: the product of the first two is
    // split into halves of at most 26 bits each, and each half times the third (24 bits) fits
    // in a double.
    void addProduct(float x, float y, float z, int sign) noexcept {
        const double xy = static_cast<double>(x) * static_cast<double>(y);
        const double scaled = 134217729.0 * xy; // 2^27 + 1
        const double high = scaled - (scaled - xy);
        const double low = xy - high;
        add(sign * (high * static_cast<double>(z)));
        add(sign * (low * static_cast<double>(z)));
    }

    int sign() const noexcept { return size == 0 ? 0 : signOf(parts[size - 1]); }

private:
    // Every add grows the expansion by one component at most; orient3d adds 48.
    static constexpr int capacity = 48;
    double parts[capacity];
    int size = 0;
};

// Adds sign * det(p, q, r), the determinant of the rows p, q, r: six products of three floats.
void addDeterminant(Expansion& sum, const float* p, const float* q, const float* r, int sign) {
    sum.addProduct(q[1], r[2], p[0], sign);
    sum.addProduct(q[2], r[1], p[0], -sign);
    sum.addProduct(q[2], r[0], p[1], sign);
    sum.addProduct(q[0], r[2], p[1], -sign);
    sum.addProduct(q[0], r[1], p[2], sign);
    sum.addProduct(q[1], r[0], p[2], -sign);
}

} // namespace

int orient2dExact(const float* a, const float* b, const float* c, int i, int j) noexcept {
    // (b - a) x (c - a) expanded about the origin: the products a_i a_j cancel.
    Expansion sum;
    sum.addProduct(a[i], b[j], 1);
    sum.addProduct(a[j], b[i], -1);
    sum.addProduct(b[i], c[j], 1);
    sum.addProduct(b[j], c[i], -1);
    sum.addProduct(c[i], a[j], 1);
    sum.addProduct(c[j], a[i], -1);
    return sum.sign();
}

int orient3dExact(const float* a, const float* b, const float* c, const float* d) noexcept {
    // det(b - a, c - a, d - a), multilinear in its rows: the terms with a in two rows vanish.
    Expansion sum;
    addDeterminant(sum, b, c, d, 1);
    addDeterminant(sum, a, c, d, -1);
    addDeterminant(sum, a, b, d, 1);
    addDeterminant(sum, a, b, c, -1);
    return sum.sign();
}

int orient2d(const float* a, const float* b, const float* c, int i, int j) noexcept {
    // Each difference of two floats is rounded at most once and keeps its sign (zero only
    // when the floats are equal), so a product's sign is exact; where the two products differ
    // in sign, or one is zero, so is the sign of their difference.
    const double left = (static_cast<double>(b[i]) - a[i]) * (static_cast<double>(c[j]) - a[j]);
    const double right = (static_cast<double>(b[j]) - a[j]) * (static_cast<double>(c[i]) - a[i]);
    const double det = left - right;
    if (left == 0 || right == 0 || (left > 0) != (right > 0))
        return signOf(det);
    const double bound = orient2dBound * (std::fabs(left) + std::fabs(right));
    if (det > bound || -det > bound)
        return signOf(det);
    return orient2dExact(a, b, c, i, j);
}

int orient3d(const float* a, const float* b, const float* c, const float* d) noexcept {
    double u[3], v[3], w[3];
    for (int k = 0; k < 3; ++k) {
        u[k] = static_cast<double>(b[k]) - a[k];
        v[k] = static_cast<double>(c[k]) - a[k];
        w[k] = static_cast<double>(d[k]) - a[k];
    }
    const double vywz = v[1] * w[2], vzwy = v[2] * w[1];
    const double vzwx = v[2] * w[0], vxwz = v[0] * w[2];
    const double vxwy = v[0] * w[1], vywx = v[1] * w[0];
    const double det = u[0] * (vywz - vzwy) + u[1] * (vzwx - vxwz) + u[2] * (vxwy - vywx);
    const double permanent = std::fabs(u[0]) * (std::fabs(vywz) + std::fabs(vzwy)) +
                             std::fabs(u[1]) * (std::fabs(vzwx) + std::fabs(vxwz)) +
                             std::fabs(u[2]) * (std::fabs(vxwy) + std::fabs(vywx));
    if (permanent == 0)
        return 0; // every product has a zero factor, exactly
    const double bound = orient3dBound * permanent;
    if (det > bound || -det > bound)
        return signOf(det);
    return orient3dExact(a, b, c, d);
}

} // namespace stlio::detail
