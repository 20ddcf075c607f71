/*
 * Ties one wheel component to the vehicle simulation and reads the simulated state back as a pose,
 * ground hit and spin rate. Enabling finds the body above and registers the wheel with the physics
 * world, which groups wheels by body and steps them together. Each step then writes state_, hit_
 * and grounded_ from outside, and the getters here only read them, so they describe the last step.
 * Sub-step settings belong to the vehicle but are also remembered here, so they can be set before
 * the wheel registers.
 */
#include "engine/physics/WheelCollider.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WheelVehicles.h"

namespace engine {

void WheelCollider::Describe(TypeBuilder<WheelCollider>& t) {
  t.Field("center", &WheelCollider::center)
      .Field("radius", &WheelCollider::radius)
      .Field("mass", &WheelCollider::mass)
      .Field("wheelDampingRate", &WheelCollider::wheelDampingRate)
      .Field("suspensionDistance", &WheelCollider::suspensionDistance)
      .Field("forceAppPointDistance", &WheelCollider::forceAppPointDistance)
      .Field("suspensionSpring", &WheelCollider::suspensionSpring)
      .Field("forwardFriction", &WheelCollider::forwardFriction)
      .Field("sidewaysFriction", &WheelCollider::sidewaysFriction);
}

WheelCollider::WheelCollider() = default;
WheelCollider::~WheelCollider() = default;

// The body must be found before registering, since wheels are grouped by it. Without a body or a
// world the wheel stays unregistered and inert.
void WheelCollider::OnEnable() {
  body_ = GetComponentInParent<RigidBody>(true);
  if (!body_) {
    log::Error("[{}] WheelCollider needs a RigidBody on its object or above it", Owner().Name());
    return;
  }
  PhysicsWorld* world = PhysicsWorld::For(GetScene());
  if (!world) return;
  world->Wheels().Add(*this);
  registered_ = true;
}

void WheelCollider::OnDisable() {
  if (registered_)
    if (PhysicsWorld* world = PhysicsWorld::Find(GetScene())) world->Wheels().Remove(*this);
  registered_ = false;
  grounded_ = false;
  // Re-enabled wheels start without spin and with the suspension fully extended (compression 0).
  state_.omega = 0;
  state_.compression = 0;
  state_.holdTime = 0;
}

void WheelCollider::ConfigureVehicleSubsteps(float speedThreshold, int stepsBelow, int stepsAbove) {
  substepThreshold_ = speedThreshold;
  substepsBelow_ = stepsBelow;
  substepsAbove_ = stepsAbove;
  substepsSet_ = true;
  // An unregistered wheel only stores the values; Add applies them later because substepsSet_ is
  // true. Both routes raise counts below 1 to 1.
  if (!registered_ || !body_) return;
  if (PhysicsWorld* world = PhysicsWorld::Find(GetScene()))
    world->Wheels().Configure(*body_, speedThreshold, stepsBelow, stepsAbove);
}

namespace {
// AngleAxis about a unit axis of the frame, with the same bits: the axis needs no normalising.
Quaternion TurnAboutUp(float degrees) {
  const float half = degrees * Mathf::Deg2Rad * 0.5f;
  const float s = std::sin(half);
  // Multiplying zero by s keeps its sign: a negative s gives -0, as scaling the whole axis would.
  return {0.0f * s, s, 0.0f * s, std::cos(half)};
}
Quaternion TurnAboutRight(float degrees) {
  const float half = degrees * Mathf::Deg2Rad * 0.5f;
  const float s = std::sin(half);
  return {s, 0.0f * s, 0.0f * s, std::cos(half)};
}
}  // namespace

void WheelCollider::GetWorldPose(Vector3& position, Quaternion& rotation) const {
  Quaternion objectRotation;
  GetWorldPose(position, rotation, objectRotation);
}

void WheelCollider::GetWorldPose(Vector3& position, Quaternion& rotation, Quaternion& objectRotation) const {
  PoseIn(Owner().World(), position, rotation, objectRotation);
}

void WheelCollider::PoseIn(const SceneObject::WorldFrame& frame, Vector3& position, Quaternion& rotation,
                           Quaternion& objectRotation) const {
  const Quaternion r = frame.rotation;
  objectRotation = r;
  const Vector3 up = r * Vector3::Up();
  // With suspensionDistance 0.3 and compression 0.1, the wheel sits 0.2 below the top of its
  // travel.
  position = frame.Point(Owner(), center) - up * (suspensionDistance - state_.compression);
  // No steer is no turn: the product with the identity is skipped.
  const Quaternion steered = steerAngle == 0 ? r : r * TurnAboutUp(steerAngle);
  // Spin goes on the right of steer, so the wheel rolls about its already steered axle.
  rotation = steered * TurnAboutRight(state_.spinAngle);
}

void WheelCollider::GetWorldPose(Vector3& position, Quaternion& rotation, Quaternion& objectRotation,
                                 Vector3& localPosition) const {
  const SceneObject::WorldFrame frame = Owner().World();
  PoseIn(frame, position, rotation, objectRotation);
  // Without scale anywhere up the chain the object's frame is rigid, and the centre in it is just
  // the travel below `center`; a scaled chain goes the long way back from the world.
  if (frame.unscaled)
    localPosition = center - Vector3::Up() * (suspensionDistance - state_.compression);
  else
    localPosition = Owner().InverseTransformPoint(position);
}

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
  // The step can change parts of hit_ even when the wheel ends up ungrounded, so this flag decides
  // whether it is valid.
  if (!grounded_) return false;
  hit = hit_;
  return true;
}

// Radians per second to turns per minute: 10 rad/s gives about 95.5.
float WheelCollider::rpm() const { return state_.omega * 60.0f / 6.2831853f; }

}  // namespace engine
