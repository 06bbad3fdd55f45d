/*
 * Value types for vectors, rotations and colours, with their arithmetic. Rotations are
 * quaternions: angleAxis and euler build them from degrees, the product combines them and rotate
 * applies them to a vector. Both rotate and inverse rely on unit length, which is not checked.
 * Equality compares floats exactly, so results that differ by rounding are unequal.
 */
#pragma once

#include <cmath>

namespace engine {

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr bool operator==(const Vec2&) const = default;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr Vec3& operator+=(Vec3 o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  constexpr bool operator==(const Vec3&) const = default;
  static constexpr Vec3 zero() { return {0, 0, 0}; }
  static constexpr Vec3 one() { return {1, 1, 1}; }
  float length() const { return std::sqrt(x * x + y * y + z * z); }
  Vec3 normalized() const {
    float l = length();
    // A zero vector has no direction and comes back as zero instead of being divided by zero.
    return l > 0 ? *this / l : Vec3{};
  }
};

constexpr Vec3 scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
constexpr float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  static constexpr Quat identity() { return {}; }
  // Rotation by Euler angles in degrees: around z, then x, then y.
  static Quat euler(float xDeg, float yDeg, float zDeg);
  static Quat angleAxis(float deg, Vec3 axis);
  // The product a * b turns by b first and then by a, so swapping the factors generally changes
  // the result.
  constexpr Quat operator*(const Quat& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  // Equals q * v * inverse(q) for a unit q, with two cross products. For 90 degrees around y (y
  // and w about 0.707), the vector (0, 0, 1) gives t = (1.414, 0, 0) and ends as (1, 0, 0).
  Vec3 rotate(Vec3 v) const {
    Vec3 u{x, y, z};
    Vec3 t = cross(u, v) * 2.0f;
    return v + t * w + cross(u, t);
  }
  // This is the conjugate, which matches the inverse only at unit length.
  constexpr Quat inverse() const { return {-x, -y, -z, w}; }
  constexpr bool operator==(const Quat&) const = default;
};

inline Quat Quat::angleAxis(float deg, Vec3 axis) {
  // A quaternion stores half the angle, hence 360 and not 180: 90 degrees becomes 0.785 radians.
  float half = deg * 3.14159265358979f / 360.0f;
  Vec3 a = axis.normalized() * std::sin(half);
  return {a.x, a.y, a.z, std::cos(half)};
}

inline Quat Quat::euler(float xDeg, float yDeg, float zDeg) {
  return angleAxis(yDeg, {0, 1, 0}) * angleAxis(xDeg, {1, 0, 0}) * angleAxis(zDeg, {0, 0, 1});
}

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr bool operator==(const Color&) const = default;
};

// NaN fails both comparisons and is returned as it is.
constexpr float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
// The factor t is not clamped: from 0 to 10, t = 1.5 gives 15.
constexpr float lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace engine
