/*
 * Four-float value arithmetic in which w is treated as an ordinary fourth component throughout.
 * Point and Direction lift a Vector3 by choosing w, and XYZ goes back by dropping it. Lengths, dot
 * products, interpolation and the operators all include w, so callers working with homogeneous
 * points must keep track of what an operation does to it.
 */
#pragma once
// 4-D vector: homogeneous points and matrix rows/columns.
#include <cassert>
#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/core/Vector3.h"

namespace engine {

struct Vector4 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;

  static constexpr Vector4 Zero() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
  static constexpr Vector4 One() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
  // A homogeneous point (w = 1) or direction (w = 0).
  static constexpr Vector4 Point(Vector3 p) { return {p.x, p.y, p.z, 1.0f}; }
  // With w = 0, the translation of a 4x4 transform has no effect on the result.
  static constexpr Vector4 Direction(Vector3 d) { return {d.x, d.y, d.z, 0.0f}; }

  // Indexes in the order x, y, z, w. With asserts compiled out, an index outside 0..2 reaches w.
  constexpr float& operator[](int i) {
    assert(i >= 0 && i < 4);
    return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w));
  }
  constexpr float operator[](int i) const {
    assert(i >= 0 && i < 4);
    return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w));
  }

  // Does not divide by w: (2, 4, 6, 2) gives (2, 4, 6), not (1, 2, 3). After a perspective
  // projection the caller must divide first.
  constexpr Vector3 XYZ() const { return {x, y, z}; }

  // w counts too, so Point(Vector3::Zero()) has length 1, not 0.
  constexpr float SqrMagnitude() const { return x * x + y * y + z * z + w * w; }
  float Magnitude() const { return std::sqrt(SqrMagnitude()); }
  // Zero when the vector is too short to have a reliable direction.
  Vector4 Normalized() const {
    const float length = Magnitude();
    // Scales w as well: the point (2, 2, 0, 1) has length 3 and comes out with w = 1/3. To
    // normalize only the spatial part, use Vector3.
    return length > 1e-5f ? Vector4{x / length, y / length, z / length, w / length} : Zero();
  }
  void Normalize() { *this = Normalized(); }

  constexpr Vector4& operator+=(Vector4 o) {
    x += o.x;
    y += o.y;
    z += o.z;
    w += o.w;
    return *this;
  }
  constexpr Vector4& operator-=(Vector4 o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    w -= o.w;
    return *this;
  }
  constexpr Vector4& operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    w *= s;
    return *this;
  }
  constexpr Vector4& operator/=(float s) {
    x /= s;
    y /= s;
    z /= s;
    w /= s;
    return *this;
  }

  // With a plane stored as (normal, d), the dot with a Point gives dot(normal, p) + d.
  static constexpr float Dot(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  // Between two Points the w terms cancel, leaving the ordinary 3-D distance.
  static float Distance(Vector4 a, Vector4 b) {
    return Vector4{a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}.Magnitude();
  }
  static constexpr Vector4 Scale(Vector4 a, Vector4 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
  }
  static constexpr Vector4 Min(Vector4 a, Vector4 b) {
    return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z), Mathf::Min(a.w, b.w)};
  }
  static constexpr Vector4 Max(Vector4 a, Vector4 b) {
    return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z), Mathf::Max(a.w, b.w)};
  }
  // Two Points blend to a Point, since w stays 1 + 0 * t; mixing a Point with a Direction yields a
  // w in between.
  static constexpr Vector4 LerpUnclamped(Vector4 a, Vector4 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
  }
  static constexpr Vector4 Lerp(Vector4 a, Vector4 b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
  }
  static Vector4 MoveTowards(Vector4 current, Vector4 target, float maxDelta) {
    const Vector4 diff{target.x - current.x, target.y - current.y, target.z - current.z,
                       target.w - current.w};
    const float distance = diff.Magnitude();
    // The distance includes the difference in w. Returning target gives an exact arrival and
    // covers zero distance before the division.
    if (distance <= maxDelta || distance == 0.0f) return target;
    // From all zeros to (2, 2, 2, 2) the distance is 4; maxDelta 1 makes k 0.25 and each component
    // 0.5.
    const float k = maxDelta / distance;
    return {current.x + diff.x * k, current.y + diff.y * k, current.z + diff.z * k, current.w + diff.w * k};
  }
};

// Point plus Direction keeps w = 1, but adding two Points gives w = 2.
constexpr Vector4 operator+(Vector4 a, Vector4 b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
// Subtracting two Points gives w = 0, a Direction from b to a.
constexpr Vector4 operator-(Vector4 a, Vector4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
constexpr Vector4 operator-(Vector4 v) { return {-v.x, -v.y, -v.z, -v.w}; }
// w is scaled along, so a Point times 2 has w = 2 and still means the same place once divided by
// w.
constexpr Vector4 operator*(Vector4 v, float s) { return {v.x * s, v.y * s, v.z * s, v.w * s}; }
constexpr Vector4 operator*(float s, Vector4 v) { return {v.x * s, v.y * s, v.z * s, v.w * s}; }
constexpr Vector4 operator/(Vector4 v, float s) { return {v.x / s, v.y / s, v.z / s, v.w / s}; }
// Exact and includes w, so Point(p) and Direction(p) are unequal.
constexpr bool operator==(Vector4 a, Vector4 b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
constexpr bool operator!=(Vector4 a, Vector4 b) { return !(a == b); }

}  // namespace engine
