#pragma once
// A sphere of `radius` around `center`; scaled by the largest axis of the object's scale.
#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
 public:
  Vector3 center;
  float radius = 0.5f;

  static void Describe(TypeBuilder<SphereCollider>& t) {
    t.Field("center", &SphereCollider::center);
    t.Field("radius", &SphereCollider::radius);
  }

 protected:
  std::unique_ptr<btCollisionShape> BuildShape(const Vector3& scale, float& volume) override;
  bool ShapeOutdated() const override { return builtRadius_ != radius; }
  Vector3 ShapeCenter() const override { return center; }

 private:
  float builtRadius_ = -1;
};

}  // namespace engine
