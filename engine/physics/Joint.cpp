/*
 * Ties two bodies, or one body and the world, with a six-axis Bullet constraint that subclasses
 * configure through Apply. Build works out the joint frame in world space, expresses it in each
 * body's centre-of-mass frame and lists the joint on the bodies; Release undoes this. The
 * connected side's rotation is captured once and reused until connectedBody changes, so a rebuild
 * keeps the original zero pose. After a step, CheckBreak turns the solver's feedback into current
 * force and torque and tests them against the break limits.
 */
#include "engine/physics/Joint.h"

#include <btBulletDynamicsCommon.h>

#include "engine/core/Log.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace engine {

using bt::FromBt;
using bt::Pose;
using bt::ToBt;

namespace {
// A rotation whose x is `axis` and whose y is as close to `secondary` as it can be.
Quaternion Basis(const Vector3& axis, const Vector3& secondary) {
  btVector3 x = ToBt(axis.Normalized());
  if (x.length2() < 0.5f) x = btVector3(1, 0, 0);
  btVector3 y = ToBt(secondary) - x * x.dot(ToBt(secondary));
  // A secondary parallel to the axis leaves nothing after the projection: axis (0,1,0) with
  // secondary (0,1,0) gives y = 0, which cannot be normalized. Any perpendicular serves then.
  if (y.length2() < 1e-8f) {
    btVector3 z;
    btPlaneSpace1(x, y, z);
  }
  y.normalize();
  const btVector3 z = x.cross(y);
  // The constructor takes its values row by row, so listing x.x, y.x, z.x first makes the three
  // axes the columns.
  const btMatrix3x3 m(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
  btQuaternion q;
  m.getRotation(q);
  return FromBt(q).Normalized();
}

}  // namespace

btTransform Joint::ObjectFrame(const RigidBody& rb) {
  return Pose(rb.Owner().Position(), rb.Owner().Rotation()) * Pose(rb.comPosition_, rb.comRotation_);
}

Joint::Joint() = default;
Joint::~Joint() = default;

void Joint::OnEnable() {
  if (PhysicsWorld* w = PhysicsWorld::For(GetScene())) w->AddJoint(*this);
}

void Joint::OnDisable() {
  if (world_) world_->RemoveJoint(*this);
}

btTypedConstraint* Joint::Native() const { return constraint_.get(); }

Vector3 Joint::SecondaryAxis() const {
  btVector3 y, z;
  btPlaneSpace1(ToBt(axis.Normalized()), y, z);
  return FromBt(y);
}

bool Joint::Build() {
  RigidBody* own = GetComponent<RigidBody>();
  if (!own || own->World() != world_) {
    if (!missingBodyLogged_) log::Error("[{}] a joint needs a RigidBody on its object", Owner().Name());
    missingBodyLogged_ = true;
    return false;
  }
  if (!own->body_) return false;
  RigidBody* other = connectedBody.Get();
  if (!connectedBody.Id().IsNone() && !other) return false;  // its body was destroyed: the joint is gone
  if (other == own) {
    if (!missingBodyLogged_) log::Error("[{}] a joint cannot connect a body to itself", Owner().Name());
    missingBodyLogged_ = true;
    return false;
  }
  if (other && (other->World() != world_ || !other->body_)) return false;

  const SceneObject& self = Owner();
  const Vector3 worldAnchor = self.TransformPoint(anchor);
  const Quaternion frame = self.Rotation() * Basis(axis, SecondaryAxis());
  // Rebuilding for the same connected body skips this, otherwise bodies that had moved since would
  // get a new rest pose. With autoConfigureConnectedAnchor off, the given anchor is kept but the
  // rotation is still captured.
  if (!configured_ || configuredFor_ != connectedBody.Id()) {
    if (autoConfigureConnectedAnchor)
      connectedAnchor = other ? other->Owner().InverseTransformPoint(worldAnchor) : worldAnchor;
    connectedRotation_ = other ? Quaternion::Inverse(other->Owner().Rotation()) * frame : frame;
    configured_ = true;
    configuredFor_ = connectedBody.Id();
  }
  hadConnected_ = other != nullptr;

  // Frames in each body's centre-of-mass frame; A is the connected side, B is ours.
  const btTransform frameB = ObjectFrame(*own).inverse() * Pose(worldAnchor, frame);
  btTransform frameA;
  if (other) {
    const Vector3 anchorA = other->Owner().TransformPoint(connectedAnchor);
    const Quaternion rotationA = other->Owner().Rotation() * connectedRotation_;
    frameA = ObjectFrame(*other).inverse() * Pose(anchorA, rotationA);
  } else {
    // Bullet's fixed body sits at the world origin without rotation, so world values are already
    // its local frame.
    frameA = Pose(connectedAnchor, connectedRotation_);
  }
  a_ = other ? other->body_.get() : &btTypedConstraint::getFixedBody();
  b_ = own->body_.get();
  constraint_ = std::make_unique<btGeneric6DofSpring2Constraint>(*a_, *b_, frameA, frameB, RO_XYZ);
  if (!feedback_) feedback_ = std::make_unique<btJointFeedback>();
  *feedback_ = btJointFeedback{};
  constraint_->setJointFeedback(feedback_.get());
  Apply(*constraint_);
  // Bullet's flag means "disable collisions between the linked bodies", hence the negation.
  world_->Native()->addConstraint(constraint_.get(), !enableCollision);
  ownBody_ = own;
  otherBody_ = other;
  own->joints_.push_back(this);
  if (other) other->joints_.push_back(this);
  // A sleeping body would not react to the new constraint until something else woke it.
  a_->activate(true);
  b_->activate(true);
  Built();
  return true;
}

// Does nothing on a joint that is not built. Released runs first, while the constraint and both
// bodies can still be reached, and the constraint leaves the world before it is destroyed because
// the world keeps only a raw pointer to it.
void Joint::Release() {
  if (!constraint_) return;
  Released();
  if (world_) world_->Native()->removeConstraint(constraint_.get());
  if (ownBody_) std::erase(ownBody_->joints_, this);
  if (otherBody_) std::erase(otherBody_->joints_, this);
  if (b_) b_->activate(true);
  if (a_) a_->activate(true);
  constraint_.reset();
  ownBody_ = otherBody_ = nullptr;
  a_ = b_ = nullptr;
  currentForce_ = currentTorque_ = Vector3::Zero();
}

Vector3 Joint::WorldAnchorA() const {
  if (!constraint_) return Vector3::Zero();
  return FromBt((a_->getCenterOfMassTransform() * constraint_->getFrameOffsetA()).getOrigin());
}

Vector3 Joint::WorldAnchorB() const {
  if (!constraint_) return Vector3::Zero();
  return FromBt((b_->getCenterOfMassTransform() * constraint_->getFrameOffsetB()).getOrigin());
}

Quaternion Joint::WorldFrameA() const {
  if (!constraint_) return Quaternion::Identity();
  return FromBt((a_->getCenterOfMassTransform() * constraint_->getFrameOffsetA()).getRotation());
}

// Needs a built joint, since the feedback and b_ are used unchecked.
bool Joint::CheckBreak(float /*dt*/) {
  const btVector3 force = feedback_->m_appliedForceBodyB;
  const btVector3 torque = feedback_->m_appliedTorqueBodyB;
  // Torque about the anchor rather than the centre of mass: the linear rows' lever arm is not strain.
  const btVector3 arm = ToBt(WorldAnchorB()) - b_->getCenterOfMassPosition();
  // A force of (0,100,0) acting at arm (0.5,0,0) shows up as torque (0,0,50) about the centre of
  // mass; subtracting the cross product leaves zero.
  const btVector3 anchorTorque = torque - arm.cross(force);
  currentForce_ = FromBt(force);
  currentTorque_ = FromBt(anchorTorque);
  // Adds magnitudes, not vectors, so forces that oppose each other do not cancel in the break
  // test.
  const float f = force.length() + extraForce_ + LimitForce();
  const float t = anchorTorque.length();
  // Force is tested first, so brokenBy_ holds the force when both limits are passed. The
  // comparison is strict: a load equal to the limit holds.
  if (f > breakForce) {
    brokenBy_ = f;
    return true;
  }
  if (t > breakTorque) {
    brokenBy_ = t;
    return true;
  }
  return false;
}

}  // namespace engine
