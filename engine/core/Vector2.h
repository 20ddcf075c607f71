/*
 * Value type of two floats with the arithmetic, interpolation and angle math built on them. The
 * static functions and free operators take vectors by value and return new ones, while the
 * compound operators, Normalize and the writable index change the vector in place. Lengths go from
 * SqrMagnitude through Magnitude to Normalized and Distance; angles combine Dot with the private
 * Cross.
 */
#pragma once
// 2-D vector: screen and map positions, planar directions. Angles are in degrees, counter-clockwise
// (from +x towards +y) positive.
#include <cassert>
#include <cmath>

#include "engine/core/Mathf.h"

namespace engine {

// Stays an aggregate: the brace returns such as {x, y} rely on there being no constructor and on
// this field order.
struct Vector2 {
  float x = 0.0f;
  float y = 0.0f;

  static constexpr Vector2 Zero() { return {0.0f, 0.0f}; }
  static constexpr Vector2 One() { return {1.0f, 1.0f}; }
  static constexpr Vector2 Up() { return {0.0f, 1.0f}; }
  static constexpr Vector2 Down() { return {0.0f, -1.0f}; }
  static constexpr Vector2 Right() { return {1.0f, 0.0f}; }
  static constexpr Vector2 Left() { return {-1.0f, 0.0f}; }

  // With asserts compiled out, an index other than 0 reaches y.
  constexpr float& operator[](int i) {
    assert(i >= 0 && i < 2);
    return i == 0 ? x : y;
  }
  constexpr float operator[](int i) const {
    assert(i >= 0 && i < 2);
    return i == 0 ? x : y;
  }

  // Needs no square root, so it is the cheaper choice for comparing lengths, against a squared
  // limit.
  constexpr float SqrMagnitude() const { return x * x + y * y; }
  float Magnitude() const { return std::sqrt(SqrMagnitude()); }
  // Zero when the vector is too short to have a reliable direction.
  Vector2 Normalized() const {
    const float length = Magnitude();
    return length > 1e-5f ? Vector2{x / length, y / length} : Zero();
  }
  void Normalize() { *this = Normalized(); }

  constexpr Vector2& operator+=(Vector2 o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  constexpr Vector2& operator-=(Vector2 o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  constexpr Vector2& operator*=(float s) {
    x *= s;
    y *= s;
    return *this;
  }
  // s is a copy, so v /= v.x divides both components by the old x. Zero is not checked for.
  constexpr Vector2& operator/=(float s) {
    x /= s;
    y /= s;
    return *this;
  }

  static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
  static float Distance(Vector2 a, Vector2 b) { return Vector2{a.x - b.x, a.y - b.y}.Magnitude(); }
  static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
  // Works per component, so the result may equal neither input: Min of (1, 5) and (3, 2) is (1,
  // 2).
  static constexpr Vector2 Min(Vector2 a, Vector2 b) { return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)}; }
  static constexpr Vector2 Max(Vector2 a, Vector2 b) { return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)}; }
  static constexpr Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
  }
  static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
  }
  // The vector turned 90 degrees counter-clockwise.
  static constexpr Vector2 Perpendicular(Vector2 v) { return {-v.y, v.x}; }

  static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDelta) {
    const Vector2 diff{target.x - current.x, target.y - current.y};
    const float distance = diff.Magnitude();
    // Returning target itself makes arrival exact, and the zero test keeps the division below from
    // seeing 0 when maxDelta is negative.
    if (distance <= maxDelta || distance == 0.0f) return target;
    // From (0, 0) to (3, 4) with maxDelta 2 the distance is 5, k is 0.4 and the result is (1.2,
    // 1.6).
    const float k = maxDelta / distance;
    return {current.x + diff.x * k, current.y + diff.y * k};
  }
  // Unsigned angle in [0, 180]; 0 when either vector is (nearly) zero.
  static float Angle(Vector2 from, Vector2 to) {
    // The product of both lengths, used only for the zero test; atan2 needs no normalized inputs
    // because both its arguments scale by this same product.
    const float denominator = std::sqrt(from.SqrMagnitude() * to.SqrMagnitude());
    if (denominator < 1e-15f) return 0.0f;
    // atan2 keeps precision near 0 and 180 where acos of the dot does not.
    return std::atan2(Mathf::Abs(Cross(from, to)), Dot(from, to)) * Mathf::Rad2Deg;
  }
  // Positive when to lies counter-clockwise of from.
  static float SignedAngle(Vector2 from, Vector2 to) {
    return Angle(from, to) * Mathf::Sign(Cross(from, to));
  }

 private:
  // The z component of the 3-D cross product: positive when b is counter-clockwise of a, as (1, 0)
  // and (0, 1) give 1.
  static constexpr float Cross(Vector2 a, Vector2 b) { return a.x * b.y - a.y * b.x; }
};

constexpr Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
constexpr Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
constexpr Vector2 operator-(Vector2 v) { return {-v.x, -v.y}; }
constexpr Vector2 operator*(Vector2 v, float s) { return {v.x * s, v.y * s}; }
constexpr Vector2 operator*(float s, Vector2 v) { return {v.x * s, v.y * s}; }
constexpr Vector2 operator/(Vector2 v, float s) { return {v.x / s, v.y / s}; }
// Exact comparison without tolerance, so values that differ by rounding are unequal, and a NaN
// component makes a vector unequal to itself.
constexpr bool operator==(Vector2 a, Vector2 b) { return a.x == b.x && a.y == b.y; }
constexpr bool operator!=(Vector2 a, Vector2 b) { return !(a == b); }

}  // namespace engine
