#pragma once
// A capsule along local axis `direction` (0 = x, 1 = y, 2 = z); `height` is the full length including
// both caps (never less than the diameter).
#include "engine/physics/Collider.h"

namespace engine {

class CapsuleCollider : public Collider {
 public:
  Vector3 center;
  float radius = 0.5f;
  float height = 2.0f;
  int direction = 1;

  static void Describe(TypeBuilder<CapsuleCollider>& t) {
    t.Field("center", &CapsuleCollider::center);
    t.Field("radius", &CapsuleCollider::radius);
    t.Field("height", &CapsuleCollider::height);
    t.Field("direction", &CapsuleCollider::direction);
  }

 protected:
  std::unique_ptr<btCollisionShape> BuildShape(const Vector3& scale, float& volume) override;
  bool ShapeOutdated() const override {
    return builtRadius_ != radius || builtHeight_ != height || builtDirection_ != direction;
  }
  Vector3 ShapeCenter() const override { return center; }

 private:
  float builtRadius_ = -1;
  float builtHeight_ = -1;
  int builtDirection_ = -1;
};

}  // namespace engine
