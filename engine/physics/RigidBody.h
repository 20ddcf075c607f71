#pragma once
// A simulated body. Its shape is the compound of the colliders on its object and on descendants
// that have no nearer body; mass is the designer's, inertia and centre of mass come from those shapes
// (uniform density) unless overridden. The body and its object stay in sync: setting the object's
// pose from code before a step teleports the body, and after each step the body's pose is written
// back to the object. Velocities are in world space: metres per second, and radians per second for
// the angular velocity (the unit torque and inertia formulas work in).
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Mathf.h"
#include "engine/core/Quaternion.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Vector3.h"
#include "engine/physics/ForceMode.h"
#include "engine/physics/PhysicsProxy.h"

class btRigidBody;
class btCollisionShape;

namespace engine {

class Collider;
class Joint;
class PhysicsWorld;

class RigidBody : public Component {
 public:
  float mass = 1.0f;
  float drag = 0.0f;          // linear: v *= 1 / (1 + drag * dt) each step
  float angularDrag = 0.05f;  // the same for the angular velocity
  bool useGravity = true;
  bool isKinematic = false;
  bool allowSleeping = true;        // vehicles switch it off
  float maxAngularVelocity = 7.0f;  // radians per second

  static void Describe(TypeBuilder<RigidBody>& t) {
    t.Field("mass", &RigidBody::mass);
    t.Field("drag", &RigidBody::drag);
    t.Field("angularDrag", &RigidBody::angularDrag);
    t.Field("useGravity", &RigidBody::useGravity);
    t.Field("isKinematic", &RigidBody::isKinematic);
    t.Field("allowSleeping", &RigidBody::allowSleeping);
    t.Field("maxAngularVelocity", &RigidBody::maxAngularVelocity);
  }

  RigidBody();
  ~RigidBody() override;

  void OnEnable() override;
  void OnDisable() override;

  // --- state (takes effect at once) ---
  Vector3 Velocity() const;
  void SetVelocity(const Vector3& v);
  Vector3 AngularVelocity() const;
  void SetAngularVelocity(const Vector3& w);
  // The body's object pose (what the object shows), not the centre-of-mass frame.
  Vector3 Position() const;
  Quaternion Rotation() const;
  // Teleports the body and its object.
  void SetPosition(const Vector3& p);
  void SetRotation(const Quaternion& r);
  // Kinematic bodies reach the pose by the end of the next step, moving (and pushing) at the speed
  // that takes; other bodies are teleported.
  void MovePosition(const Vector3& p);
  void MoveRotation(const Quaternion& r);

  // --- forces ---
  void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(const Vector3& localForce, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(const Vector3& localTorque, ForceMode mode = ForceMode::Force);
  // Velocity of the body's material at a world point (includes the spin).
  Vector3 GetPointVelocity(const Vector3& worldPoint) const;

  // --- mass properties ---
  // Local to the object (its rotation, unscaled metres). Setting it overrides the computed one.
  Vector3 CenterOfMass() const;
  void SetCenterOfMass(const Vector3& local);
  void ResetCenterOfMass();
  Vector3 WorldCenterOfMass() const;
  // Principal moments (kg m^2) and the rotation of their axes relative to the object.
  Vector3 InertiaTensor() const;
  Quaternion InertiaTensorRotation() const;
  void SetInertiaTensor(const Vector3& principal);
  void ResetInertiaTensor();

  // --- what a custom wheel or vehicle model needs ---
  float InverseMass() const;
  // The world inverse inertia tensor applied to v (rad/s per N m s).
  Vector3 ApplyInverseInertiaWorld(const Vector3& v) const;
  // Row-major 3x3 world inverse inertia tensor.
  void InverseInertiaWorld(float out[9]) const;
  // Changes the velocities now, as an impulse (N s) at a world point would.
  void ApplyImpulseAtPoint(const Vector3& impulse, const Vector3& worldPoint);

  // --- sleeping ---
  bool IsSleeping() const;
  void Sleep();
  void WakeUp();

  // The Bullet body, null while the body is not in a world.
  btRigidBody* Native() const { return body_.get(); }
  PhysicsWorld* World() const { return world_; }
  // Colliders that belong to this body (solid ones and triggers).
  const std::vector<Collider*>& Colliders() const { return colliders_; }

 private:
  friend class PhysicsWorld;
  friend class Joint;

  // Builds the native body now if the world has it pending (so forces and velocities land).
  btRigidBody* Built() const;
  void Teleport();

  PhysicsWorld* world_ = nullptr;
  std::unique_ptr<btRigidBody> body_;
  std::unique_ptr<btCollisionShape> shape_;  // the compound, or an empty shape with no colliders
  PhysicsProxy proxy_;
  std::vector<Collider*> colliders_;
  std::vector<Joint*> joints_;  // joints that hold this body (either end)

  // Centre-of-mass frame relative to the object pose: Bullet's body transform is object * com.
  Vector3 comPosition_;
  Quaternion comRotation_;
  Vector3 inertia_ = Vector3::One();
  Vector3 customCom_;
  Vector3 customInertia_;
  bool hasCustomCom_ = false;
  bool hasCustomInertia_ = false;

  // Fields as last applied to Bullet.
  float appliedMass_ = -1;
  bool appliedKinematic_ = false;
  bool appliedGravity_ = true;
  bool appliedSleeping_ = true;

  // The object pose as last synced, to spot teleports by code.
  Vector3 syncedP_;
  Quaternion syncedR_;
  bool hasMoveP_ = false;
  bool hasMoveR_ = false;
  Vector3 moveP_;
  Quaternion moveR_;
  bool movedThisStep_ = false;

  // Velocities while there is no native body yet.
  Vector3 velocity_;
  Vector3 angularVelocity_;
  Vector3 preStepVelocity_;

  int depth_ = 0;
  bool registered_ = false;
  bool needsRebuild_ = false;
};

}  // namespace engine
