#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Vector3.h"

namespace engine {
class RigidBody;
}

namespace Zavrin {

// A rigid body shuttling between two end points at a constant speed: moving platforms and
// obstacles. The end points are in the parent's frame when the object has a parent.
class MoveRB : public engine::Component {
 public:
  engine::Vector3 StartPosition = engine::Vector3::Zero();
  engine::Vector3 EndPosition = engine::Vector3::Zero();
  float Speed = 10;                // m/s
  bool UseRBMovePosition = false;  // a kinematic move, which carries what stands on it

  engine::Vector3 GlobalStartPosition = engine::Vector3::Zero();
  engine::Vector3 GlobalEndPosition = engine::Vector3::Zero();
  engine::Vector3 TargetPosition = engine::Vector3::Zero();  // the end point being approached
  engine::RigidBody* RB() const;

  void OnStart() override;
  void PerPhysicsStep() override;

  static void Describe(engine::TypeBuilder<MoveRB>& t) {
    t.Field("StartPosition", &MoveRB::StartPosition)
        .Field("EndPosition", &MoveRB::EndPosition)
        .Field("Speed", &MoveRB::Speed)
        .Field("UseRBMovePosition", &MoveRB::UseRBMovePosition);
  }

 private:
  engine::Ref<engine::RigidBody> rb_;
};

}  // namespace Zavrin
