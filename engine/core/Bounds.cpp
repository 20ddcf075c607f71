#include "engine/core/Bounds.h"

#include "engine/core/Matrix4x4.h"

namespace engine {

Bounds TransformBounds(const Matrix4x4& m, const Bounds& local) {
  Bounds world;
  world.center = m.MultiplyPoint3x4(local.center);
  const Vector3 e = local.extents;
  world.extents = {Mathf::Abs(m.m[0]) * e.x + Mathf::Abs(m.m[4]) * e.y + Mathf::Abs(m.m[8]) * e.z,
                   Mathf::Abs(m.m[1]) * e.x + Mathf::Abs(m.m[5]) * e.y + Mathf::Abs(m.m[9]) * e.z,
                   Mathf::Abs(m.m[2]) * e.x + Mathf::Abs(m.m[6]) * e.y + Mathf::Abs(m.m[10]) * e.z};
  return world;
}

bool Bounds::IntersectRay(const Ray& ray, float* distance) const {
  const Vector3 lo = Min(), hi = Max();
  float enter = 0.0f;
  float exit = Mathf::Infinity;
  // Slab test: clip the ray's parameter range against each pair of faces in turn.
  for (int axis = 0; axis < 3; ++axis) {
    const float o = ray.origin[axis];
    const float d = ray.direction[axis];
    if (d == 0.0f) {
      // Parallel to these faces: either always between them or never.
      if (o < lo[axis] || o > hi[axis]) return false;
      continue;
    }
    float t0 = (lo[axis] - o) / d;
    float t1 = (hi[axis] - o) / d;
    if (t0 > t1) {
      const float swap = t0;
      t0 = t1;
      t1 = swap;
    }
    enter = Mathf::Max(enter, t0);
    exit = Mathf::Min(exit, t1);
    if (enter > exit) return false;
  }
  if (distance != nullptr) *distance = enter;
  return true;
}

}  // namespace engine
