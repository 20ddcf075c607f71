#include "engine/core/Quaternion.h"

#include <cmath>
#include <numbers>

namespace engine {
namespace {

constexpr double kRadToDeg = 180.0 / std::numbers::pi;

Quaternion Scaled(Quaternion q, float s) { return {q.x * s, q.y * s, q.z * s, q.w * s}; }

// Rotation whose columns are the given orthonormal axes.
Quaternion FromBasis(Vector3 right, Vector3 up, Vector3 forward) {
  const float m00 = right.x, m10 = right.y, m20 = right.z;
  const float m01 = up.x, m11 = up.y, m21 = up.z;
  const float m02 = forward.x, m12 = forward.y, m22 = forward.z;
  const float trace = m00 + m11 + m22;
  Quaternion q;
  // Divide by the largest component to stay well away from cancellation.
  if (trace > 0.0f) {
    const float s = 2.0f * std::sqrt(trace + 1.0f);
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    const float s = 2.0f * std::sqrt(1.0f + m00 - m11 - m22);
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    const float s = 2.0f * std::sqrt(1.0f + m11 - m00 - m22);
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    const float s = 2.0f * std::sqrt(1.0f + m22 - m00 - m11);
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.Normalized();
}

// Degrees wrapped into [0, 360), with -0 and values that round up to 360 reported as 0.
float WrapDegrees(double degrees) {
  double wrapped = std::fmod(degrees, 360.0);
  if (wrapped < 0.0) wrapped += 360.0;
  const float result = static_cast<float>(wrapped);
  return (result >= 360.0f || result == 0.0f) ? 0.0f : result;
}

}  // namespace

Quaternion Quaternion::AngleAxis(float angleDegrees, Vector3 axis) {
  const Vector3 n = axis.Normalized();
  if (n == Vector3::Zero()) return Identity();
  const float half = angleDegrees * Mathf::Deg2Rad * 0.5f;
  const float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(float xDegrees, float yDegrees, float zDegrees) {
  return AngleAxis(yDegrees, Vector3::Up()) * AngleAxis(xDegrees, Vector3::Right()) *
         AngleAxis(zDegrees, Vector3::Forward());
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  const Vector3 f = forward.Normalized();
  if (f == Vector3::Zero()) return Identity();
  Vector3 right = Vector3::Cross(up.Normalized(), f);
  // Forward along up (or no up at all): no roll reference, so take the shortest turn onto forward.
  if (right.Magnitude() < 1e-6f) return FromToRotation(Vector3::Forward(), f);
  right.Normalize();
  return FromBasis(right, Vector3::Cross(f, right), f);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
  const Vector3 a = from.Normalized();
  const Vector3 b = to.Normalized();
  if (a == Vector3::Zero() || b == Vector3::Zero()) return Identity();
  const float d = Vector3::Dot(a, b);
  if (d < -0.999999f) {
    // Opposite directions: any perpendicular axis works; prefer turning about the vertical.
    Vector3 axis = Vector3::Cross(Vector3::Up(), a);
    if (axis.Magnitude() < 1e-3f) axis = Vector3::Cross(Vector3::Right(), a);
    return AngleAxis(180.0f, axis);
  }
  const Vector3 c = Vector3::Cross(a, b);
  return Quaternion{c.x, c.y, c.z, 1.0f + d}.Normalized();
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
  const Quaternion r = Inverse(a.Normalized()) * b.Normalized();
  const float s = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
  // atan2 rather than acos of the dot: exact near 0, where small differences matter most.
  return 2.0f * std::atan2(s, Mathf::Abs(r.w)) * Mathf::Rad2Deg;
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
  return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
  a = a.Normalized();
  b = b.Normalized();
  double d = Dot(a, b);
  if (d < 0.0) {  // q and -q are the same rotation: take the shorter arc
    b = Scaled(b, -1.0f);
    d = -d;
  }
  double wa = 1.0 - t;
  double wb = t;
  if (d < 0.9995) {  // closer than that, sin(theta) is too small to divide by; a blend is exact enough
    const double theta = std::acos(d);
    const double s = std::sin(theta);
    wa = std::sin((1.0 - t) * theta) / s;
    wb = std::sin(t * theta) / s;
  }
  return Quaternion{static_cast<float>(wa * a.x + wb * b.x), static_cast<float>(wa * a.y + wb * b.y),
                    static_cast<float>(wa * a.z + wb * b.z), static_cast<float>(wa * a.w + wb * b.w)}
      .Normalized();
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
  return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::LerpUnclamped(Quaternion a, Quaternion b, float t) {
  if (Dot(a, b) < 0.0f) b = Scaled(b, -1.0f);
  const float s = 1.0f - t;
  return Quaternion{a.x * s + b.x * t, a.y * s + b.y * t, a.z * s + b.z * t, a.w * s + b.w * t}.Normalized();
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
  const float angle = Angle(from, to);
  if (angle == 0.0f) return to;
  return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegrees / angle));
}

Quaternion Quaternion::Inverse(Quaternion q) {
  const float n = Dot(q, q);
  if (n == 0.0f) return Identity();
  return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

Quaternion Quaternion::Normalized() const {
  const float length = std::sqrt(Dot(*this, *this));
  if (length < 1e-5f) return Identity();
  return Scaled(*this, 1.0f / length);
}

Vector3 Quaternion::EulerAngles() const {
  const Quaternion n = Normalized();
  const double qx = n.x, qy = n.y, qz = n.z, qw = n.w;
  // Entries of the rotation matrix R = Ry(yaw) Rx(pitch) Rz(roll) that the angles are read from.
  const double r00 = 1.0 - 2.0 * (qy * qy + qz * qz);
  const double r01 = 2.0 * (qx * qy - qw * qz);
  const double r10 = 2.0 * (qx * qy + qw * qz);
  const double r11 = 1.0 - 2.0 * (qx * qx + qz * qz);
  const double r12 = 2.0 * (qy * qz - qw * qx);
  const double r20 = 2.0 * (qx * qz - qw * qy);
  const double r21 = 2.0 * (qy * qz + qw * qx);
  const double cosPitch = std::hypot(r10, r11);
  const double pitch = std::atan2(-r12, cosPitch);
  // Looking straight up or down, roll and yaw turn about the same axis: fold it all into the yaw.
  const double roll = cosPitch > 1e-5 ? std::atan2(r10, r11) : 0.0;
  // Yaw from the first column of R * Rz(-roll): large entries, so it stays consistent with the roll
  // even when cos(pitch) is small and the roll itself is poorly determined.
  const double cr = std::cos(roll), sr = std::sin(roll);
  const double yaw = std::atan2(r21 * sr - r20 * cr, r00 * cr - r01 * sr);
  return {WrapDegrees(pitch * kRadToDeg), WrapDegrees(yaw * kRadToDeg), WrapDegrees(roll * kRadToDeg)};
}

void Quaternion::ToAngleAxis(float& angleDegrees, Vector3& axis) const {
  const Quaternion n = Normalized();
  const float s = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  angleDegrees = 2.0f * std::atan2(s, n.w) * Mathf::Rad2Deg;
  axis = s > 1e-7f ? Vector3{n.x / s, n.y / s, n.z / s} : Vector3::Right();
}

}  // namespace engine
