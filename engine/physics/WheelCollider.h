#pragma once
// A wheel: a ray-cast suspension with a spring, damper and target position, a tyre with forward and
// sideways friction curves, motor and brake torque and a steer angle. It must sit on an object at or
// below a RigidBody: it pushes that body. All the wheels of one body are simulated together, once per
// physics step before the rigid-body solver: one sphere cast per wheel, then sub-steps of the tyre
// and suspension model against the contact found (see VehicleWheelSolver).
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Quaternion.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Vector3.h"
#include "engine/physics/JointSpring.h"
#include "engine/physics/VehicleWheelSolver.h"
#include "engine/physics/WheelFrictionCurve.h"
#include "engine/physics/WheelHit.h"

class btSphereShape;

namespace engine {

class RigidBody;
class WheelVehicles;

class WheelCollider : public Component {
 public:
  Vector3 center;  // top of the suspension travel, in the object's local frame
  float radius = 0.5f;
  float mass = 20;
  float wheelDampingRate = 0.25f;
  float suspensionDistance = 0.3f;
  float forceAppPointDistance = 0;
  JointSpring suspensionSpring{35000, 4500, 0.5f};
  WheelFrictionCurve forwardFriction{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
  WheelFrictionCurve sidewaysFriction{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};

  // Set by code every step.
  float motorTorque = 0;  // N m, positive drives forward
  float brakeTorque = 0;  // N m, never negative
  float steerAngle = 0;   // degrees about the object's up, positive to the right

  static void Describe(TypeBuilder<WheelCollider>& t);

  WheelCollider();
  ~WheelCollider() override;
  void OnEnable() override;
  void OnDisable() override;

  // The wheel's centre where the suspension holds it and its rotation (steer, then spin).
  void GetWorldPose(Vector3& position, Quaternion& rotation) const;
  // The same, and the world rotation of the wheel's object on the way.
  void GetWorldPose(Vector3& position, Quaternion& rotation, Quaternion& objectRotation) const;
  // The same, and the centre in the object's own frame (what InverseTransformPoint of it gives).
  void GetWorldPose(Vector3& position, Quaternion& rotation, Quaternion& objectRotation,
                    Vector3& localPosition) const;
  // False when the wheel does not touch the ground; `hit` is left as it was then.
  bool GetGroundHit(WheelHit& hit) const;
  bool isGrounded() const { return grounded_; }
  float rpm() const;  // signed revolutions per minute
  float sprungMass() const { return state_.sprungMass; }
  RigidBody* attachedRigidbody() const { return body_; }

  // Sub-steps for the whole vehicle this wheel belongs to: `stepsBelow` while the body's forward
  // speed is under `speedThreshold` (m/s), `stepsAbove` at or over it.
  void ConfigureVehicleSubsteps(float speedThreshold, int stepsBelow, int stepsAbove);

 private:
  // The pose in the owner's world frame, looked up once by the caller.
  void PoseIn(const SceneObject::WorldFrame& frame, Vector3& position, Quaternion& rotation,
              Quaternion& objectRotation) const;
  friend class WheelVehicles;

  RigidBody* body_ = nullptr;
  WheelSolverWheel state_;
  WheelHit hit_;
  std::unique_ptr<btSphereShape> sphere_;
  float sphereRadius_ = 0;
  // The last sub-step set-up asked for; a wheel joining its vehicle brings it along.
  float substepThreshold_ = 5;
  int substepsBelow_ = 20;
  int substepsAbove_ = 4;
  bool substepsSet_ = false;
  bool grounded_ = false;
  bool registered_ = false;
};

}  // namespace engine
