#pragma once

namespace znLinear {

// A 3-vector of doubles. Threads: a plain value; the functions here are safe from any thread.
struct Vector {
    double x = 0.0, y = 0.0, z = 0.0;

    constexpr Vector() = default;
    constexpr Vector(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

    constexpr Vector operator-(const Vector& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector operator+(const Vector& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector operator*(double s) const { return {x * s, y * s, z * s}; }
    // Written out, not defaulted, so that C++17 hosts can include this header.
    constexpr bool operator==(const Vector& o) const { return x == o.x && y == o.y && z == o.z; }
    constexpr bool operator!=(const Vector& o) const { return !(*this == o); }
};

// The right-handed vector product a × b.
constexpr Vector cross(const Vector& a, const Vector& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

constexpr double dot(const Vector& a, const Vector& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

} // namespace znLinear
