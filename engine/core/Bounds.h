#pragma once
// Axis-aligned box stored as centre and half size.
#include "engine/core/Ray.h"
#include "engine/core/Vector3.h"

namespace engine {

struct Matrix4x4;

struct Bounds {
  Vector3 center;
  Vector3 extents;  // half the size along each axis

  constexpr Bounds() = default;
  constexpr Bounds(Vector3 middle, Vector3 size) : center(middle), extents(size * 0.5f) {}

  constexpr Vector3 Size() const { return extents * 2.0f; }
  constexpr Vector3 Min() const { return center - extents; }
  constexpr Vector3 Max() const { return center + extents; }
  constexpr void SetMinMax(Vector3 min, Vector3 max) {
    extents = (max - min) * 0.5f;
    center = min + extents;
  }

  // Grows to include the point. A default box is a point at the origin, so start from
  // Bounds(firstPoint, Vector3::Zero()) when the origin must not be included.
  constexpr void Encapsulate(Vector3 point) {
    SetMinMax(Vector3::Min(Min(), point), Vector3::Max(Max(), point));
  }
  constexpr void Encapsulate(const Bounds& other) {
    SetMinMax(Vector3::Min(Min(), other.Min()), Vector3::Max(Max(), other.Max()));
  }
  // Grows the size (not the extents) by amount along every axis.
  constexpr void Expand(float amount) { extents += Vector3{amount, amount, amount} * 0.5f; }
  constexpr void Expand(Vector3 amount) { extents += amount * 0.5f; }

  // Points on the surface count as inside.
  constexpr bool Contains(Vector3 p) const {
    const Vector3 lo = Min(), hi = Max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
  }
  // Touching boxes intersect.
  constexpr bool Intersects(const Bounds& o) const {
    const Vector3 lo = Min(), hi = Max(), olo = o.Min(), ohi = o.Max();
    return lo.x <= ohi.x && hi.x >= olo.x && lo.y <= ohi.y && hi.y >= olo.y && lo.z <= ohi.z && hi.z >= olo.z;
  }
  // The point of the box nearest to p (p itself when inside).
  constexpr Vector3 ClosestPoint(Vector3 p) const { return Vector3::Min(Vector3::Max(p, Min()), Max()); }
  constexpr float SqrDistance(Vector3 p) const { return (ClosestPoint(p) - p).SqrMagnitude(); }

  // True when the ray meets the box; distance (optional) is where it first enters, 0 if the origin is
  // already inside.
  bool IntersectRay(const Ray& ray, float* distance = nullptr) const;
};

// The axis-aligned box around `local` carried by the affine matrix `m`: the centre moves as a point,
// the extents go through the matrix with every element made positive (exact for the box's corners).
Bounds TransformBounds(const Matrix4x4& m, const Bounds& local);

constexpr bool operator==(const Bounds& a, const Bounds& b) {
  return a.center == b.center && a.extents == b.extents;
}
constexpr bool operator!=(const Bounds& a, const Bounds& b) { return !(a == b); }

}  // namespace engine
