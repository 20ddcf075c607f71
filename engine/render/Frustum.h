#pragma once
// The six planes of a view volume, taken from a view-projection matrix (OpenGL clip space, the
// engine's convention). Used to cull renderers per camera and shadow casters per light.
#include "engine/core/Bounds.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Vector3.h"

namespace engine {

class Frustum {
 public:
  enum class Result { Outside, Intersects, Inside };

  Frustum() = default;
  explicit Frustum(const Matrix4x4& viewProjection);

  // Conservative: a box near a corner can pass although it is just outside (never the other way).
  bool Intersects(const Bounds& box) const { return Classify(box) != Result::Outside; }
  Result Classify(const Bounds& box) const;
  bool Contains(const Vector3& point) const;
  bool IntersectsSphere(const Vector3& center, float radius) const;

 private:
  struct Plane {
    Vector3 normal;  // points into the volume
    float d = 0.0f;
  };
  Plane planes_[6];
};

}  // namespace engine
