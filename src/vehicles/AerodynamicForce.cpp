/*
 * Pushes a vehicle's body with a force that follows its speed. OnStart looks up the vehicle once,
 * and each physics step works out the force from it, skipping the push when there is no vehicle,
 * body or force.
 */
#include "vehicles/AerodynamicForce.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/RigidBody.h"
#include "foundation/MathExtentions.h"
#include "vehicles/VehicleController.h"

namespace Zavrin {

VehicleController* AerodynamicForce::Vehicle() const {
  // The downcast holds because OnStart alone sets vehicle_, from a VehicleController.
  return static_cast<VehicleController*>(vehicle_.Get());
}

void AerodynamicForce::OnStart() {
  VehicleController* vehicle = GetComponentInParent<VehicleController>(true);
  if (!vehicle) {
    engine::log::ErrorText("VehicleController not found");
    GetRuntime().Destroy(this);
    return;
  }
  vehicle_ = vehicle;
}

engine::Vector3 AerodynamicForce::CurrentForce() const {
  const VehicleController* vehicle = Vehicle();
  if (!vehicle) return engine::Vector3::Zero();
  const float speed = vehicle->CurrentSpeed();
  // A MaxSpeed of zero (or less) means full force as soon as the vehicle moves at all.
  float share = MaxSpeed > 0 ? speed / MaxSpeed : (speed > 0 ? 1.0f : 0.0f);
  // At 50 m/s with MaxSpeed 100 the share is 0.5, so a MaxUpForce of -1000 gives -500 N. A speed
  // that is not finite gives no force.
  share = std::isfinite(share) ? MathExtentions::Clamp(share) : 0.0f;
  const engine::Vector3 local{0, MaxUpForce, MaxForvardForce};
  return Owner().TransformDirection(local) * share;
}

void AerodynamicForce::PerPhysicsStep() {
  VehicleController* vehicle = Vehicle();
  engine::RigidBody* rb = vehicle ? vehicle->RB() : nullptr;
  if (!rb) return;
  const engine::Vector3 force = CurrentForce();
  if (force == engine::Vector3::Zero()) return;
  // Pushing at this object's position, not the centre of mass, also turns the body.
  rb->AddForceAtPosition(force, Owner().Position());
}

}  // namespace Zavrin
