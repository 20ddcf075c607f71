#pragma once
#include <algorithm>
#include <utility>
#include <vector>

#include "damage/MoveableDO.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Vector3.h"
#include "engine/physics/WheelCollider.h"
#include "engine/physics/WheelHit.h"
#include "ground/GroundConfig.h"

namespace Zavrin {

class VehicleController;

// One wheel of a vehicle, around the physics wheel collider: smoothed and normalised slip, the
// surface under the tyre and its grip, tyre temperature, brakes that build up, the anti-roll bar and
// the visual wheel. Damage twists its visual parts; at zero health the visual wheel comes off.
class Wheel : public MoveableDO {
 public:
  float SteerPercent = 0;  // share of the car's steer angle; negative turns the other way
  bool DriveWheel = false;
  float MaxBrakeTorque = 0;  // N m at full brake and under the hand brake
  bool HandBrakeWheel = false;
  engine::Ref<engine::SceneObject> WheelView;  // the visual wheel, a direct child of this object
  engine::Ref<engine::SceneObject> WheelHub;   // follows position, steering and camber, never spins
  float MaxVisualDamageAngle = 5;  // twist of the visual parts for damage equal to the full health
  float AntiRollBar = 0;
  engine::Ref<Wheel> AntiRollWheel;   // the other wheel of the axle
  float MaxSuspensionWheelAngle = 0;  // camber at full suspension travel, degrees
  bool DependentSuspension = false;   // tilt like a rigid axle shared with AntiRollWheel

  float CurrentForwardSlip = 0;
  float CurrentSidewaysSlip = 0;
  float SlipNormalized = 0;
  float ForwardSlipNormalized = 0;
  float SidewaysSlipNormalized = 0;
  float SuspensionPos = 0;  // 0 fully extended, 1 fully compressed
  float PrevSuspensionPos = 0;
  float SuspensionPosDiff = 0;
  float WheelTemperature = 0;  // 0..1, heat from sliding
  engine::Vector3 HitPoint = engine::Vector3::Zero();
  bool StopEmitFX = false;
  engine::Vector3 LocalPositionOnAwake = engine::Vector3::Zero();
  std::vector<engine::Ref<engine::SceneObject>> ViewChilds;
  std::vector<std::pair<engine::Ref<engine::SceneObject>, engine::Quaternion>> InitialChildRotations;
  engine::Ref<engine::SceneObject> InitialParent;
  engine::Vector3 Position = engine::Vector3::Zero();  // the collider's pose, world
  engine::Quaternion Rotation = engine::Quaternion::Identity();
  engine::Vector3 LocalPosition = engine::Vector3::Zero();  // the pose in this object's frame
  engine::WheelHit Hit;
  float CurrentRotateAngle = 0;  // visual spin, degrees
  static constexpr float TemperatureChangeSpeed = 0.1f;
  // Grip of the surface under the tyre. Until a surface is known it is the collider's own.
  float GroundStiffness = 1;
  float BrakeSpeed = 2;          // per second
  float CurrentBrakeTorque = 0;  // requested, N m

  engine::WheelCollider* WheelCollider() const { return wheelCollider_.Get(); }
  VehicleController* Vehicle() const;
  float RPM() const;
  float Radius() const;
  float CurrentMaxSlip() const { return std::max(CurrentForwardSlip, CurrentSidewaysSlip); }
  bool HasForwardSlip() const;
  bool HasSideSlip() const;
  engine::WheelHit GetHit() const { return Hit; }
  bool IsGrounded() const;
  bool IsSteeringWheel() const;
  static const GroundConfig* DefaultGroundConfig();
  const GroundConfig* CurrentGroundConfig() const { return _CurrentGroundConfig; }
  void SetCurrentGroundConfig(const GroundConfig* config);

  void SetMotorTorque(float motorTorque, bool forceSetTroque);
  void SetBrakeTorque(float brakeTorque);  // a fraction 0..1 of MaxBrakeTorque
  void SetHandBrake(bool handBrake);
  void SetSteerAngle(float steerAngle);
  void OnResetAction();

  void OnCreate() override;
  void OnDestroy() override;
  void PerPhysicsStep() final;
  void LateFrame() override;
  void SetDamage(float damage) override;
  void DoDeath() override;
  void RestoreObject() override;

  // The per-step parts that push the collider, in the order the step runs them.
  void ApplyStiffness();
  void ApplyBrake();
  void ApplyAntiRollForce();
  // The surface's rolling resistance: a force against the contact's rolling, for the tyre's load.
  void ApplyRollingResistance(const GroundConfig* config);

  static void Describe(engine::TypeBuilder<Wheel>& t) {
    t.Field("SteerPercent", &Wheel::SteerPercent)
        .Field("DriveWheel", &Wheel::DriveWheel)
        .Field("MaxBrakeTorque", &Wheel::MaxBrakeTorque)
        .Field("HandBrakeWheel", &Wheel::HandBrakeWheel)
        .Field("WheelView", &Wheel::WheelView)
        .Field("WheelHub", &Wheel::WheelHub)
        .Field("MaxVisualDamageAngle", &Wheel::MaxVisualDamageAngle)
        .Field("AntiRollBar", &Wheel::AntiRollBar)
        .Field("AntiRollWheel", &Wheel::AntiRollWheel)
        .Field("MaxSuspensionWheelAngle", &Wheel::MaxSuspensionWheelAngle)
        .Field("DependentSuspension", &Wheel::DependentSuspension);
  }

 protected:
  // Suspension compression of the current LocalPosition: 0 fully extended .. 1 fully compressed.
  float Compression() const;
  float Compression(const engine::WheelCollider& c) const;
  void ReadPose();
  void ConfigureSubsteps();

  const GroundConfig* _CurrentGroundConfig = nullptr;

 private:
  void ReportBadInput(const char* what);
  // The per-step parts with the collider already looked up (and, for the anti-roll bar, the
  // object's world rotation already worked out).
  void ApplyStiffness(engine::WheelCollider& c);
  void ApplyBrake(engine::WheelCollider& c);
  void ApplyAntiRollForce(const engine::WheelCollider& c, const engine::Quaternion& objectRotation);

  engine::Ref<engine::WheelCollider> wheelCollider_;
  engine::Ref<engine::Component> vehicle_;  // the VehicleController above
  bool reportedBadInput_ = false;
};

}  // namespace Zavrin
