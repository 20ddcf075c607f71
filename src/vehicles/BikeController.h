#pragma once
#include "engine/core/Event.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Vector3.h"
#include "vehicles/BikeConfig.h"
#include "vehicles/CarController.h"

namespace Zavrin {

// A two-wheeled car. After the whole car step it keeps the bike up and lets the rider lean it: the
// roll rate is driven towards a lean that grows with speed and steering, the centre of mass shifts
// forwards or back on the pitch input (stoppies and wheelies), leaning forwards under the brake it
// holds a stoppie on the front wheel, pitch and yaw can be steered in the air, reverse pushes it backwards,
// and a hard hit or a fast roll backwards ends in a crash.
class BikeController : public CarController {
 public:
  BikeConfig Bike;
  engine::Ref<engine::SceneObject> Handlebar;
  engine::Ref<engine::SceneObject> FrontFork;
  engine::Ref<engine::SceneObject> RearForkParent;  // the swing arm's pivot; made at set-up when empty
  engine::Ref<engine::SceneObject> RearFork;
  engine::Ref<engine::SceneObject> FrontComPosition;  // centre of mass leaning forwards
  engine::Ref<engine::SceneObject> RearComPosition;   // ... and backwards
  engine::Event<> OnCrashAction;

  engine::Quaternion HandlebarAwakeRotation = engine::Quaternion::Identity();
  engine::Vector3 FrontForkAwakePosition = engine::Vector3::Zero();
  engine::Quaternion RearForkAwakeLockRotation = engine::Quaternion::Identity();
  engine::Vector3 PrevVelocity = engine::Vector3::Zero();  // local velocity of the previous step
  float AdditionalPitchAngular = 0;
  float AdditionalYawAngular = 0;

  bool InCrash() const { return inCrash_; }
  // Front first: a bike template lists exactly the front and then the rear wheel.
  Wheel* FrontWheel() const { return Wheels.size() > 0 ? Wheels[0].Get() : nullptr; }
  Wheel* RearWheel() const { return Wheels.size() > 1 ? Wheels[1].Get() : nullptr; }
  // The lean of the bike against the ground this step, degrees, negative leaning right.
  float Lean() const { return lean_; }
  float LeanTarget() const { return leanTarget_; }
  // How far the nose dips against the ground under the front wheel, degrees, positive nose down.
  float NosePitch() const { return nosePitch_; }

  void OnCreate() override;
  void PerPhysicsStep() override;
  void LateFrame() override;
  void ResetVehicle() override;

  static void Describe(engine::TypeBuilder<BikeController>& t) {
    t.Field("Bike", &BikeController::Bike)
        .Field("Handlebar", &BikeController::Handlebar)
        .Field("FrontFork", &BikeController::FrontFork)
        .Field("RearForkParent", &BikeController::RearForkParent)
        .Field("RearFork", &BikeController::RearFork)
        .Field("FrontComPosition", &BikeController::FrontComPosition)
        .Field("RearComPosition", &BikeController::RearComPosition);
  }

 private:
  void Crash();
  void ShiftCenterOfMass(float pitch);
  // The pitch rate (rad/s, nose down) added to hold a stoppie or bring it down; 0 when neither.
  float StoppiePitchRate(float pitch, float omegaX) const;
  float StoppieTarget(float pitch) const;  // nose-down degrees the hold aims for
  bool StoppieHolds(float pitch) const;
  engine::Vector3 LocalPoint(const engine::Ref<engine::SceneObject>& point) const;

  bool inCrash_ = false;
  bool balance_ = true;  // false for a bike built without two wheels
  float lean_ = 0;
  float leanTarget_ = 0;
  float nosePitch_ = 0;
  bool holdingPitch_ = false;
};

}  // namespace Zavrin
