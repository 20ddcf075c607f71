#pragma once
// Unit quaternion rotation. Hamilton product; a vector v is rotated as q * v * q^-1, so (a * b) * v
// applies b first. Angles are degrees; a positive angle about +y turns +z (forward) towards +x (right).
#include "engine/core/Vector3.h"

namespace engine {

struct Quaternion {
  // Default-constructed quaternions are the identity rather than the (invalid) zero quaternion.
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;

  static constexpr Quaternion Identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

  // Rotation of angleDegrees about axis (need not be unit); identity for a zero axis.
  static Quaternion AngleAxis(float angleDegrees, Vector3 axis);
  // Rolls about z first, then pitches about x, then turns about y:
  // AngleAxis(y, Up) * AngleAxis(x, Right) * AngleAxis(z, Forward).
  static Quaternion Euler(float xDegrees, float yDegrees, float zDegrees);
  static Quaternion Euler(Vector3 degrees) { return Euler(degrees.x, degrees.y, degrees.z); }
  // Rotation whose +z is forward and whose +y is as close to up as possible. Identity for a zero
  // forward; when forward is parallel to up the result is the shortest turn from +z to forward.
  static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::Up());
  // Shortest rotation taking direction from onto direction to; identity if either is zero.
  static Quaternion FromToRotation(Vector3 from, Vector3 to);

  static constexpr float Dot(Quaternion a, Quaternion b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  // Angle in degrees, [0, 180], of the rotation taking a to b.
  static float Angle(Quaternion a, Quaternion b);
  // Spherical interpolation along the shorter arc; Slerp clamps t to [0, 1].
  static Quaternion Slerp(Quaternion a, Quaternion b, float t);
  static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
  // Normalised linear blend along the shorter arc; cheaper than Slerp, not constant speed.
  static Quaternion Lerp(Quaternion a, Quaternion b, float t);
  static Quaternion LerpUnclamped(Quaternion a, Quaternion b, float t);
  // Turns from towards to by at most maxDegrees without overshooting.
  static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegrees);
  // Works for non-unit quaternions too; identity for the zero quaternion.
  static Quaternion Inverse(Quaternion q);

  // Unit length; identity when the quaternion is (nearly) zero.
  Quaternion Normalized() const;
  void Normalize() { *this = Normalized(); }
  // The Euler angles (see Euler) each in [0, 360). Pitch is read back in [-90, 90] (as 0..90 or
  // 270..360); at exactly straight up/down the roll is folded into the yaw.
  Vector3 EulerAngles() const;
  // Angle in [0, 360] and unit axis; the axis is +x when there is no rotation.
  void ToAngleAxis(float& angleDegrees, Vector3& axis) const;
};

constexpr Quaternion operator*(Quaternion a, Quaternion b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
          a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Rotates v by the unit quaternion q.
constexpr Vector3 operator*(Quaternion q, Vector3 v) {
  // v' = v + w t + u x t with u the vector part and t = 2 u x v: q v q^-1 without building matrices.
  const Vector3 u{q.x, q.y, q.z};
  const Vector3 t = 2.0f * Vector3::Cross(u, v);
  return v + q.w * t + Vector3::Cross(u, t);
}

constexpr bool operator==(Quaternion a, Quaternion b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
constexpr bool operator!=(Quaternion a, Quaternion b) { return !(a == b); }

}  // namespace engine
