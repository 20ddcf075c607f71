/*
 * Provides three-float value arithmetic plus the geometry of directions: cross products, angles,
 * projection and reflection. Magnitude, Normalized and Distance rest on SqrMagnitude, and both
 * angle functions on Cross and Dot. ProjectOnPlane is what remains after Project, so the two
 * results add up to the input apart from rounding. Functions that return a vector leave their
 * inputs alone; the compound operators, Normalize and the writable index modify in place.
 */
#pragma once
// 3-D vector for positions, directions and velocities. World axes: x right, y up, z forward
// (left-handed). Angles are in degrees.
#include <cassert>
#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/core/Vector2.h"

namespace engine {

// Must remain an aggregate with x, y, z in this order, since the functions below build results
// with plain braces.
struct Vector3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  static constexpr Vector3 Zero() { return {0.0f, 0.0f, 0.0f}; }
  static constexpr Vector3 One() { return {1.0f, 1.0f, 1.0f}; }
  static constexpr Vector3 Up() { return {0.0f, 1.0f, 0.0f}; }
  static constexpr Vector3 Down() { return {0.0f, -1.0f, 0.0f}; }
  static constexpr Vector3 Forward() { return {0.0f, 0.0f, 1.0f}; }
  static constexpr Vector3 Back() { return {0.0f, 0.0f, -1.0f}; }
  static constexpr Vector3 Right() { return {1.0f, 0.0f, 0.0f}; }
  static constexpr Vector3 Left() { return {-1.0f, 0.0f, 0.0f}; }

  // Returns a reference into this vector, so it can be assigned through. With asserts compiled
  // out, an index other than 0 or 1 reaches z.
  constexpr float& operator[](int i) {
    assert(i >= 0 && i < 3);
    return i == 0 ? x : (i == 1 ? y : z);
  }
  constexpr float operator[](int i) const {
    assert(i >= 0 && i < 3);
    return i == 0 ? x : (i == 1 ? y : z);
  }

  // Drops z, giving the projection onto the x-y plane, not the ground plane, which is x-z here.
  constexpr Vector2 XY() const { return {x, y}; }

  constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
  float Magnitude() const { return std::sqrt(SqrMagnitude()); }
  // Zero when the vector is too short to have a reliable direction.
  Vector3 Normalized() const {
    const float length = Magnitude();
    return length > 1e-5f ? Vector3{x / length, y / length, z / length} : Zero();
  }
  // A vector no longer than 1e-5 becomes zero, so callers can't count on length 1 afterwards.
  void Normalize() { *this = Normalized(); }

  constexpr Vector3& operator+=(Vector3 o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  constexpr Vector3& operator-=(Vector3 o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
  }
  constexpr Vector3& operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  constexpr Vector3& operator/=(float s) {
    x /= s;
    y /= s;
    z /= s;
    return *this;
  }

  static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // The usual component formula; with our left-handed axes Cross(Right, Up) == Forward.
  static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static float Distance(Vector3 a, Vector3 b) { return Vector3{a.x - b.x, a.y - b.y, a.z - b.z}.Magnitude(); }
  static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static constexpr Vector3 Min(Vector3 a, Vector3 b) {
    return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
  }
  static constexpr Vector3 Max(Vector3 a, Vector3 b) {
    return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
  }
  // t outside 0..1 extrapolates: from x = 0 to x = 10, t = 1.5 gives 15.
  static constexpr Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
  }
  static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
  }

  // Steps at most maxDelta towards target without overshooting.
  static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDelta) {
    const Vector3 diff{target.x - current.x, target.y - current.y, target.z - current.z};
    const float distance = diff.Magnitude();
    // Handing back target makes arrival exact, so callers may test for it with ==. The zero test
    // matters for a negative maxDelta, which otherwise steps away from target.
    if (distance <= maxDelta || distance == 0.0f) return target;
    const float k = maxDelta / distance;
    return {current.x + diff.x * k, current.y + diff.y * k, current.z + diff.z * k};
  }
  static Vector3 ClampMagnitude(Vector3 v, float maxLength) {
    const float sqr = v.SqrMagnitude();
    // Comparing squares spares the root for vectors already short enough, and a zero vector
    // returns here, before the division. Squaring loses the sign of maxLength, so it must not be
    // negative.
    if (sqr <= maxLength * maxLength) return v;
    // For (3, 0, 4) and maxLength 2.5, sqr is 25 against 6.25, k is 0.5 and the result is (1.5, 0,
    // 2).
    const float k = maxLength / std::sqrt(sqr);
    return {v.x * k, v.y * k, v.z * k};
  }

  // Unsigned angle in [0, 180]; 0 when either vector is (nearly) zero.
  static float Angle(Vector3 from, Vector3 to) {
    // Serves only as the zero test. The cross length and the dot both carry the factor of the two
    // lengths, so it cancels inside atan2 and the inputs need not be unit vectors.
    const float denominator = std::sqrt(from.SqrMagnitude() * to.SqrMagnitude());
    if (denominator < 1e-15f) return 0.0f;
    // atan2 keeps precision near 0 and 180 where acos of the dot does not.
    return std::atan2(Cross(from, to).Magnitude(), Dot(from, to)) * Mathf::Rad2Deg;
  }
  // Angle with the sign of the turn about axis: SignedAngle(Forward, Right, Up) == +90.
  static float SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
    // axis supplies only the sign, so its length doesn't matter and the angle is not measured in
    // the plane perpendicular to it. Swapping from and to flips the cross product and with it the
    // sign.
    return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
  }

  static constexpr Vector3 Project(Vector3 v, Vector3 onNormal) {
    // Dividing by the squared length lets onNormal have a length other than 1. Projecting (3, 4,
    // 0) on (2, 0, 0) gives sqr 4, k 1.5 and the result (3, 0, 0).
    const float sqr = Dot(onNormal, onNormal);
    // Too short an onNormal has no usable direction; returning zero also avoids dividing by 0.
    if (sqr < Mathf::Epsilon) return Zero();
    const float k = Dot(v, onNormal) / sqr;
    return {onNormal.x * k, onNormal.y * k, onNormal.z * k};
  }
  // Removes the part of v along planeNormal: (3, 4, 0) with normal (2, 0, 0) leaves (0, 4, 0).
  // With a near-zero normal, Project yields zero and v comes back unchanged.
  static constexpr Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal) {
    const Vector3 p = Project(v, planeNormal);
    return {v.x - p.x, v.y - p.y, v.z - p.z};
  }
  // Mirrors direction about the plane with the given unit normal.
  static constexpr Vector3 Reflect(Vector3 direction, Vector3 normal) {
    // Unlike Project, nothing divides by the normal's length, hence the unit requirement.
    // Direction (1, -1, 0) on normal (0, 1, 0) gives k = 2 and the result (1, 1, 0).
    const float k = -2.0f * Dot(normal, direction);
    return {direction.x + normal.x * k, direction.y + normal.y * k, direction.z + normal.z * k};
  }
};

constexpr Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
constexpr Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
constexpr Vector3 operator-(Vector3 v) { return {-v.x, -v.y, -v.z}; }
constexpr Vector3 operator*(Vector3 v, float s) { return {v.x * s, v.y * s, v.z * s}; }
constexpr Vector3 operator*(float s, Vector3 v) { return {v.x * s, v.y * s, v.z * s}; }
constexpr Vector3 operator/(Vector3 v, float s) { return {v.x / s, v.y / s, v.z / s}; }
// Exact per component, with no tolerance; compare a squared distance with a small limit where
// rounding matters.
constexpr bool operator==(Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
constexpr bool operator!=(Vector3 a, Vector3 b) { return !(a == b); }

}  // namespace engine
