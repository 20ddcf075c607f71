#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Vector3.h"

namespace engine {
class RigidBody;
}

namespace Zavrin {

// A rigid body turning at a constant rate about its own axes: turntables, rotating obstacles.
class RotateRB : public engine::Component {
 public:
  engine::Vector3 RotateVelocity = engine::Vector3::Zero();  // degrees per second about own x, y, z

  engine::RigidBody* RB() const;

  void OnStart() override;
  void PerPhysicsStep() override;

  static void Describe(engine::TypeBuilder<RotateRB>& t) {
    t.Field("RotateVelocity", &RotateRB::RotateVelocity);
  }

 private:
  engine::Ref<engine::RigidBody> rb_;
};

}  // namespace Zavrin
