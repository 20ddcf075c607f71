#pragma once
// Base of the joints: a component on a body's object that ties that body to `connectedBody` (or to
// the world when it is empty). Anchors are points local to each object; with
// autoConfigureConnectedAnchor the connected anchor is taken from the poses when the joint is first
// built. A joint whose force or torque in a step exceeds breakForce/breakTorque is removed and
// raises OnJointBreak(breakForce) on its object's components. A joint whose connected body is
// destroyed goes away.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Mathf.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Vector3.h"
#include "engine/physics/RigidBody.h"

class btGeneric6DofSpring2Constraint;
class btRigidBody;
class btTypedConstraint;
class btTransform;
struct btJointFeedback;

namespace engine {

class PhysicsWorld;

class Joint : public Component {
 public:
  Ref<RigidBody> connectedBody;
  Vector3 anchor;                   // local to this object
  Vector3 axis = Vector3::Right();  // local to this object
  bool autoConfigureConnectedAnchor = true;
  Vector3 connectedAnchor;              // local to the connected object, or a world point
  float breakForce = Mathf::Infinity;   // newtons
  float breakTorque = Mathf::Infinity;  // newton-metres
  bool enableCollision = false;         // whether the two bodies still collide with each other

  static void Describe(TypeBuilder<Joint>& t) {
    t.Field("connectedBody", &Joint::connectedBody);
    t.Field("anchor", &Joint::anchor);
    t.Field("axis", &Joint::axis);
    t.Field("autoConfigureConnectedAnchor", &Joint::autoConfigureConnectedAnchor);
    t.Field("connectedAnchor", &Joint::connectedAnchor);
    t.Field("breakForce", &Joint::breakForce);
    t.Field("breakTorque", &Joint::breakTorque);
    t.Field("enableCollision", &Joint::enableCollision);
  }

  Joint();
  ~Joint() override;

  void OnEnable() override;
  void OnDisable() override;

  // Force and torque (about the anchor) the joint applied to this body in the last step.
  Vector3 CurrentForce() const { return currentForce_; }
  Vector3 CurrentTorque() const { return currentTorque_; }
  bool IsBuilt() const { return constraint_ != nullptr; }
  btTypedConstraint* Native() const;

 protected:
  // The joint's second axis (local); the hinge picks any perpendicular.
  virtual Vector3 SecondaryAxis() const;
  // Copies the designer fields onto the constraint; runs before every step.
  virtual void Apply(btGeneric6DofSpring2Constraint& c) = 0;
  // Extra work before a step (explicit springs); returns the magnitude of any force it applied.
  virtual float PreStep(float /*dt*/) { return 0; }
  // Force of any extra constraint in the last step (read after it).
  virtual float LimitForce() const { return 0; }
  virtual void Built() {}
  virtual void Released() {}
  // Both bodies' Bullet bodies; A is the connected body (or Bullet's fixed body), B is ours.
  btRigidBody* NativeA() const { return a_; }
  btRigidBody* NativeB() const { return b_; }
  btGeneric6DofSpring2Constraint* Constraint() const { return constraint_.get(); }
  // Joint frame anchors in world space: on the connected side and on ours.
  Vector3 WorldAnchorA() const;
  Vector3 WorldAnchorB() const;
  // The joint frame's rotation in world space as the connected side sees it.
  Quaternion WorldFrameA() const;
  PhysicsWorld* world_ = nullptr;

 private:
  friend class PhysicsWorld;

  static btTransform ObjectFrame(const RigidBody& rb);  // the body's centre-of-mass frame
  bool Build();    // false when a body is missing (logged where it is an error)
  void Release();  // removes the constraint from the world
  bool CheckBreak(float dt);

  std::unique_ptr<btGeneric6DofSpring2Constraint> constraint_;
  std::unique_ptr<btJointFeedback> feedback_;
  btRigidBody* a_ = nullptr;
  btRigidBody* b_ = nullptr;
  RigidBody* ownBody_ = nullptr;
  RigidBody* otherBody_ = nullptr;
  // The connected side's frame as first built: rotation relative to the connected object (or the
  // world), so the joint's zero angle stays the pose it was made in.
  Quaternion connectedRotation_;
  ObjectId configuredFor_;  // the connected body the frames were configured for
  bool configured_ = false;
  bool hadConnected_ = false;
  bool registered_ = false;
  bool needsBuild_ = false;
  bool broken_ = false;
  float brokenBy_ = 0;  // the force (or torque) that broke it
  bool missingBodyLogged_ = false;
  float extraForce_ = 0;
  Vector3 currentForce_;
  Vector3 currentTorque_;
};

}  // namespace engine
