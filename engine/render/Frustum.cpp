/*
 * Turns a view-projection matrix into six world-space planes with unit normals, so that the box,
 * point and sphere tests can compare signed distances directly and reject at the first plane that
 * has the shape wholly behind it.
 */
#include "engine/render/Frustum.h"

namespace engine {

Frustum::Frustum(const Matrix4x4& vp) {
  // Clip space keeps -w <= x, y, z <= w; each inequality is a plane in world space (row sums).
  const Vector4 r0 = vp.GetRow(0), r1 = vp.GetRow(1), r2 = vp.GetRow(2), r3 = vp.GetRow(3);
  const Vector4 rows[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  for (int i = 0; i < 6; ++i) {
    const Vector3 n = rows[i].XYZ();
    const float length = n.Magnitude();
    const float k = length > 0.0f ? 1.0f / length : 0.0f;
    planes_[i].normal = n * k;
    planes_[i].d = rows[i].w * k;
  }
}

Frustum::Result Frustum::Classify(const Bounds& box) const {
  Result result = Result::Inside;
  for (const Plane& p : planes_) {
    const float centre = Vector3::Dot(p.normal, box.center) + p.d;
    // Half the box's width measured along the normal: normal (0.6, 0.8, 0) with extents (1, 2, 3)
    // gives 0.6 + 1.6 = 2.2, so a centre at -2.5 is outside and one at 1 intersects.
    const float reach = Mathf::Abs(p.normal.x) * box.extents.x + Mathf::Abs(p.normal.y) * box.extents.y +
                        Mathf::Abs(p.normal.z) * box.extents.z;
    if (centre + reach < 0.0f) return Result::Outside;
    if (centre - reach < 0.0f) result = Result::Intersects;
  }
  return result;
}

bool Frustum::Contains(const Vector3& point) const {
  for (const Plane& p : planes_)
    if (Vector3::Dot(p.normal, point) + p.d < 0.0f) return false;
  return true;
}

bool Frustum::IntersectsSphere(const Vector3& center, float radius) const {
  for (const Plane& p : planes_)
    if (Vector3::Dot(p.normal, center) + p.d < -radius) return false;
  return true;
}

}  // namespace engine
