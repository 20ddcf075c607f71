/*
 * Turns a rigid body by a small rotation in each physics step. rb_ stays empty when OnStart finds
 * no body, and PerPhysicsStep then does nothing.
 */
#include "vehicles/RotateRB.h"

#include "engine/core/Log.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/RigidBody.h"

namespace Zavrin {

engine::RigidBody* RotateRB::RB() const { return rb_.Get(); }

void RotateRB::OnStart() {
  engine::RigidBody* rb = GetComponent<engine::RigidBody>();
  if (!rb) {
    engine::log::Error("[{}] RotateRB without a RigidBody on its object: it turns nothing", Owner().Name());
    GetRuntime().Destroy(this);
    return;
  }
  rb_ = rb;
}

void RotateRB::PerPhysicsStep() {
  engine::RigidBody* rb = rb_.Get();
  if (!rb) return;
  // 90 degrees per second at a 0.02 s step is a turn of 1.8 degrees. Normalising the product keeps
  // rounding errors from piling up over the steps.
  const engine::Quaternion delta = engine::Quaternion::Euler(RotateVelocity * engine::Time::FixedDeltaTime());
  // Multiplied on the right: the rates are about the body's own axes.
  rb->MoveRotation((rb->Rotation() * delta).Normalized());
}

}  // namespace Zavrin
