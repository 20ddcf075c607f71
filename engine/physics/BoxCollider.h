#pragma once
// An oriented box: `size` in the object's local space, centred at `center`.
#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
 public:
  Vector3 center;
  Vector3 size = Vector3::One();

  static void Describe(TypeBuilder<BoxCollider>& t) {
    t.Field("center", &BoxCollider::center);
    t.Field("size", &BoxCollider::size);
  }

 protected:
  std::unique_ptr<btCollisionShape> BuildShape(const Vector3& scale, float& volume) override;
  bool ShapeOutdated() const override { return builtSize_ != size; }
  Vector3 ShapeCenter() const override { return center; }

 private:
  Vector3 builtSize_;
};

}  // namespace engine
