/*
 * Puts a component interface over a Bullet rigid body that the physics world builds on demand.
 * Most calls go through Built(), which lets the world catch up on pending changes and may still
 * return null, in which case velocities live in plain fields. The pose belongs to the owning scene
 * object; setting it writes there first and then pushes it into Bullet. Changes to the mass
 * centre, or a reset of the inertia, only flag a rebuild and mark the world dirty. Kinematic
 * bodies with a built Bullet body ignore velocities and forces, and take their motion from the
 * Move calls instead.
 */
#include "engine/physics/RigidBody.h"

#include <btBulletDynamicsCommon.h>

#include "engine/physics/BulletMath.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

using bt::FromBt;
using bt::Pose;
using bt::ToBt;

RigidBody::RigidBody() = default;
RigidBody::~RigidBody() = default;

void RigidBody::OnEnable() {
  // A scene may have no physics world, in which case the component stays without a Bullet body.
  if (PhysicsWorld* w = PhysicsWorld::For(GetScene())) w->AddBody(*this);
}

void RigidBody::OnDisable() {
  if (world_) world_->RemoveBody(*this);
}

btRigidBody* RigidBody::Built() const {
  // Flushing is skipped during a step, so calls made from inside it do not change the Bullet world
  // while it is being simulated.
  if (world_ && !world_->stepping_) world_->Flush();
  return body_.get();
}

Vector3 RigidBody::Velocity() const {
  const btRigidBody* b = Built();
  return b ? FromBt(b->getLinearVelocity()) : velocity_;
}

void RigidBody::SetVelocity(const Vector3& v) {
  if (btRigidBody* b = Built()) {
    if (isKinematic) return;
    b->setLinearVelocity(ToBt(v));
    // Setting a velocity does not wake a sleeping Bullet body, which would then not move.
    b->activate(true);
  } else {
    velocity_ = v;
  }
}

Vector3 RigidBody::AngularVelocity() const {
  const btRigidBody* b = Built();
  return b ? FromBt(b->getAngularVelocity()) : angularVelocity_;
}

void RigidBody::SetAngularVelocity(const Vector3& w) {
  if (btRigidBody* b = Built()) {
    if (isKinematic) return;
    b->setAngularVelocity(ToBt(w));
    b->activate(true);
  } else {
    angularVelocity_ = w;
  }
}

Vector3 RigidBody::Position() const { return Owner().Position(); }
Quaternion RigidBody::Rotation() const { return Owner().Rotation(); }

void RigidBody::SetPosition(const Vector3& p) {
  Owner().SetPosition(p);
  // Drops a target left by an earlier MovePosition, which the teleport overrides.
  hasMoveP_ = false;
  Teleport();
}

void RigidBody::SetRotation(const Quaternion& r) {
  Owner().SetRotation(r);
  hasMoveR_ = false;
  Teleport();
}

void RigidBody::Teleport() {
  // Queries see the new pose at once; without this the next step would still pick it up.
  btRigidBody* b = Built();
  // Without a body, or during a step, only the scene object has changed.
  if (!b || !world_ || world_->stepping_) return;
  // Records the pose as already handed over to Bullet.
  syncedP_ = Owner().Position();
  syncedR_ = Owner().Rotation();
  // Bullet places a body's origin at its centre of mass, so the offset is applied after the
  // owner's pose: an unrotated owner at x = 5 with its centre at x = 1 puts the body at x = 6.
  const btTransform pose = Pose(syncedP_, syncedR_) * Pose(comPosition_, comRotation_);
  b->setWorldTransform(pose);
  // Set as well, so that interpolation does not start from the old pose.
  b->setInterpolationWorldTransform(pose);
  b->activate(true);
  // The handle is null while the body is outside the Bullet world. Refreshing the bounds lets
  // queries find the body at its new place before the next step.
  if (b->getBroadphaseHandle()) world_->Native()->updateSingleAabb(b);
  world_->queryFollowersStale_ = true;  // its query-only boxes follow at the next query
}

// Only a kinematic body stores the target for later; any other is teleported at once.
void RigidBody::MovePosition(const Vector3& p) {
  if (!isKinematic) {
    SetPosition(p);
    return;
  }
  moveP_ = p;
  hasMoveP_ = true;
}

void RigidBody::MoveRotation(const Quaternion& r) {
  if (!isKinematic) {
    SetRotation(r);
    return;
  }
  moveR_ = r.Normalized();
  hasMoveR_ = true;
}

void RigidBody::AddForce(const Vector3& force, ForceMode mode) {
  btRigidBody* b = Built();
  if (!b || isKinematic) return;
  const btVector3 f = ToBt(force);
  switch (mode) {
    case ForceMode::Force:
      b->applyCentralForce(f);
      break;
    case ForceMode::Acceleration:
      // Dividing by the inverse mass multiplies by the mass: at mass 2 the inverse is 0.5, so an
      // acceleration of 3 becomes a force of 6.
      b->applyCentralForce(f / b->getInvMass());
      break;
    case ForceMode::Impulse:
      b->applyCentralImpulse(f);
      break;
    case ForceMode::VelocityChange:
      b->setLinearVelocity(b->getLinearVelocity() + f);
      break;
  }
  b->activate(true);
}

void RigidBody::AddRelativeForce(const Vector3& localForce, ForceMode mode) {
  AddForce(Owner().Rotation() * localForce, mode);
}

void RigidBody::AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode) {
  btRigidBody* b = Built();
  if (!b || isKinematic) return;
  // Bullet expects the lever arm from the centre of mass, in world axes, not the world point
  // itself.
  const btVector3 rel = ToBt(worldPoint) - b->getCenterOfMassPosition();
  btVector3 f = ToBt(force);
  switch (mode) {
    case ForceMode::Force:
      b->applyForce(f, rel);
      break;
    case ForceMode::Acceleration:
      b->applyForce(f / b->getInvMass(), rel);
      break;
    case ForceMode::Impulse:
      b->applyImpulse(f, rel);
      break;
    case ForceMode::VelocityChange:
      // Goes through an impulse rather than setting the velocity, so the offset also produces
      // spin.
      b->applyImpulse(f / b->getInvMass(), rel);
      break;
  }
  b->activate(true);
}

void RigidBody::AddTorque(const Vector3& torque, ForceMode mode) {
  btRigidBody* b = Built();
  if (!b || isKinematic) return;
  const btVector3 t = ToBt(torque);
  // The world inertia tensor turns an angular acceleration (or velocity change) into a torque.
  const auto inertiaTimes = [b](const btVector3& v) {
    const btVector3 inv = b->getInvInertiaDiagLocal();
    const btMatrix3x3& basis = b->getWorldTransform().getBasis();
    const btVector3 local = v * basis;  // basis^T * v
    // Works in the body's principal axes, where the tensor is diagonal. An axis with zero inverse
    // inertia cannot turn, so it yields zero instead of a division by zero.
    const btVector3 scaled(inv.x() > 0 ? local.x() / inv.x() : 0, inv.y() > 0 ? local.y() / inv.y() : 0,
                           inv.z() > 0 ? local.z() / inv.z() : 0);
    return basis * scaled;
  };
  switch (mode) {
    case ForceMode::Force:
      b->applyTorque(t);
      break;
    case ForceMode::Acceleration:
      b->applyTorque(inertiaTimes(t));
      break;
    case ForceMode::Impulse:
      b->applyTorqueImpulse(t);
      break;
    case ForceMode::VelocityChange:
      b->setAngularVelocity(b->getAngularVelocity() + t);
      break;
  }
  b->activate(true);
}

void RigidBody::AddRelativeTorque(const Vector3& localTorque, ForceMode mode) {
  AddTorque(Owner().Rotation() * localTorque, mode);
}

Vector3 RigidBody::GetPointVelocity(const Vector3& worldPoint) const {
  const btRigidBody* b = Built();
  // With no body there is no known centre to rotate about, so the stored linear velocity is given
  // for every point.
  if (!b) return velocity_;
  return FromBt(b->getVelocityInLocalPoint(ToBt(worldPoint) - b->getCenterOfMassPosition()));
}

Vector3 RigidBody::CenterOfMass() const {
  // Called for its flush alone, so that comPosition_ is read after pending changes are handled.
  Built();
  return hasCustomCom_ ? customCom_ : comPosition_;
}

void RigidBody::SetCenterOfMass(const Vector3& local) {
  customCom_ = local;
  hasCustomCom_ = true;
  // A body that is not built yet has nothing to rebuild.
  needsRebuild_ = body_ != nullptr;
  if (world_) world_->dirty_ = true;
}

void RigidBody::ResetCenterOfMass() {
  hasCustomCom_ = false;
  needsRebuild_ = body_ != nullptr;
  if (world_) world_->dirty_ = true;
}

Vector3 RigidBody::WorldCenterOfMass() const {
  Built();
  // The centre is an offset in the owner's axes and is not scaled.
  return Owner().Position() + Owner().Rotation() * CenterOfMass();
}

Vector3 RigidBody::InertiaTensor() const {
  Built();
  return inertia_;
}

Quaternion RigidBody::InertiaTensorRotation() const {
  Built();
  return comRotation_;
}

// Unlike the reset, this reaches an existing dynamic body directly, without a rebuild. The mass is
// passed through unchanged, and updateInertiaTensor then refreshes the world-space tensor.
void RigidBody::SetInertiaTensor(const Vector3& principal) {
  customInertia_ = principal;
  hasCustomInertia_ = true;
  inertia_ = principal;
  if (body_ && !isKinematic) {
    body_->setMassProps(body_->getMass(), ToBt(principal));
    body_->updateInertiaTensor();
  }
}

void RigidBody::ResetInertiaTensor() {
  hasCustomInertia_ = false;
  needsRebuild_ = body_ != nullptr;
  if (world_) world_->dirty_ = true;
}

float RigidBody::InverseMass() const {
  const btRigidBody* b = Built();
  // Before the body exists, mass 4 gives 0.25; kinematic or massless bodies give 0 and so count as
  // immovable.
  return b ? b->getInvMass() : (isKinematic || mass <= 0 ? 0.0f : 1.0f / mass);
}

Vector3 RigidBody::ApplyInverseInertiaWorld(const Vector3& v) const {
  const btRigidBody* b = Built();
  if (!b) return Vector3::Zero();
  return FromBt(b->getInvInertiaTensorWorld() * ToBt(v));
}

void RigidBody::InverseInertiaWorld(float out[9]) const {
  const btRigidBody* b = Built();
  // Zeroed first, so the output is defined even without a body. Entries are row by row: row 1,
  // column 2 lands in out[5].
  for (int i = 0; i < 9; ++i) out[i] = 0;
  if (!b) return;
  const btMatrix3x3& m = b->getInvInertiaTensorWorld();
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out[r * 3 + c] = m[r][c];
}

void RigidBody::ApplyImpulseAtPoint(const Vector3& impulse, const Vector3& worldPoint) {
  btRigidBody* b = Built();
  if (!b || isKinematic) return;
  b->applyImpulse(ToBt(impulse), ToBt(worldPoint) - b->getCenterOfMassPosition());
  b->activate(true);
}

bool RigidBody::IsSleeping() const {
  const btRigidBody* b = Built();
  // A body that merely wants to sleep still counts as awake.
  return b && b->getActivationState() == ISLAND_SLEEPING;
}

void RigidBody::Sleep() {
  btRigidBody* b = Built();
  if (!b || !allowSleeping) return;
  // Velocities are cleared so the body does not resume its old motion when woken.
  b->setLinearVelocity(btVector3(0, 0, 0));
  b->setAngularVelocity(btVector3(0, 0, 0));
  // Forced, because the ordinary setter does not override every activation state.
  b->forceActivationState(ISLAND_SLEEPING);
}

void RigidBody::WakeUp() {
  if (btRigidBody* b = Built()) b->activate(true);
}

}  // namespace engine
