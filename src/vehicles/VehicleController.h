#pragma once
#include <string>
#include <vector>

#include "damage/IDamageVehicle.h"
#include "engine/core/Bounds.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collision.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/MeshRenderer.h"
#include "vehicles/Wheel.h"

namespace engine {
class Collider;
}  // namespace engine

namespace Zavrin {

class VehicleSFX;

// The root of every vehicle (car, motorbike, trailer): its rigid body and wheels, its size measured
// once, the trigger box computer drivers see it by, and the speed, drift angle and grounded state
// derived every physics step.
class VehicleController : public engine::Component, public IDamageVehicle {
 public:
  bool ShowBoundsGizmo = false;
  std::string VehicleName;
  std::vector<engine::Ref<Wheel>> Wheels;
  engine::Ref<engine::SceneObject> COM;  // its local position becomes the body's centre of mass
  // Body meshes whose visibility stands for the vehicle's; the largest renderer when left empty.
  std::vector<engine::Ref<engine::MeshRenderer>> BaseViews;
  engine::Ref<engine::SceneObject> FirstPersonCameraPos;

  engine::Event<VehicleController*, const engine::Collision&> CollisionAction;      // first contact
  engine::Event<VehicleController*, const engine::Collision&> CollisionStayAction;  // every step in contact
  engine::Event<> BeforeResetVehicleAction;
  engine::Event<> AfterResetVehicleAction;

  bool IsPlayerVehicle = false;  // set and cleared by the player controller
  bool IsLocalVehicle = true;    // simulated on this device
  bool DamageIsLocalVehicle() const override { return IsLocalVehicle; }
  bool DamageIsPlayerVehicle() const override { return IsPlayerVehicle; }
  float DamageCurrentSpeed() const override { return CurrentSpeed(); }
  int DamageVehicleDirection() const override { return VehicleDirection(); }
  bool DamageIsCar() const override { return false; }
  IGlassShardsSound* DamageGlassShardsSound() override;
  void DamageOnCollisionEnter(const engine::Collision& collision) override { OnCollisionEnter(collision); }
  engine::Ref<engine::Component> _VehicleSFX;  // cache behind VehicleSFX()
  float LastCheckVisibleTime = 0;
  bool _VehicleIsVisible = false;

  engine::RigidBody* RB() const { return rb_.Get(); }
  // The body's box in the vehicle's own axes: centre in the vehicle's local frame.
  const engine::Bounds& Bounds() const { return bounds_; }
  float Size() const { return size_; }  // the longest side of Bounds
  bool VehicleIsGrounded() const { return vehicleIsGrounded_; }
  float CurrentSpeed() const { return currentSpeed_; }    // m/s
  float VelocityAngle() const { return velocityAngle_; }  // degrees, positive when drifting to the right
  float PrevVelocityAngle() const { return prevVelocityAngle_; }
  // The vehicle's sound component: the cached one while it lives, else the first among the active
  // objects below the vehicle (cached again); null when there is none. Found through the type
  // registry, as the sound sits above the vehicles.
  Zavrin::VehicleSFX* VehicleSFX();
  // Sampled at most twice a second of game time: asking costs nothing in between.
  bool VehicleIsVisible();
  float SpeedInHour() const;  // km/h or mph, as the game settings say
  // 0 below 1 m/s, 1 moving forwards, -1 moving backwards (a velocity angle of 90 or more).
  int VehicleDirection() const;

  void OnCreate() override;
  void PerPhysicsStep() override;
  void LateFrame() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnCollisionStay(const engine::Collision& collision) final;
  void OnTriggerEnter(engine::Collider& /*other*/) override {}
  void OnTriggerExit(engine::Collider& /*other*/) override {}
  // Upright, two metres higher, at rest, keeping the heading. A vehicle falling off the world (below
  // it, or with no ground under it) is put back on the track instead: at the nearest "Respawn"
  // object, else where it last stood on its wheels.
  virtual void ResetVehicle();
  // Whether the wheels carry torque of their own. Wheels that only roll along (a trailer's) stay
  // calm with the few physics sub-steps a car's wheels get at speed, at a fifth of the cost.
  virtual bool WheelsAreDriven() const { return true; }
  // `position` moved out of any wall that stands within the car's footprint there.
  engine::Vector3 ClearOfWalls(engine::Vector3 position, const engine::Quaternion& upright) const;
  // Below this height a vehicle has left the world: 5 m under the lowest static collider of the
  // scene; minus infinity in a scene without one.
  float KillHeight();
  bool IsOffTheWorld();
  // Repairs the body through the vehicle's damage controller.
  virtual void RestoreVehicle();
  // Draws the measured box when ShowBoundsGizmo is on.
  virtual void DrawDebug();

  static void Describe(engine::TypeBuilder<VehicleController>& t) {
    t.Field("ShowBoundsGizmo", &VehicleController::ShowBoundsGizmo)
        .Field("VehicleName", &VehicleController::VehicleName)
        .Field("Wheels", &VehicleController::Wheels)
        .Field("COM", &VehicleController::COM)
        .Field("BaseViews", &VehicleController::BaseViews)
        .Field("FirstPersonCameraPos", &VehicleController::FirstPersonCameraPos);
  }

  static constexpr const char* kAiDetectionColliderName = "Collider for AI detection";

 private:
  void MeasureBounds();
  void RecordGroundedPose();
  void RefreshKillHeight();
  // Where a vehicle that left the world goes back to; false when there is nowhere.
  bool SafePlace(engine::Vector3& position, float& heading);

  // Where the vehicle stood on all its wheels, sampled every half second: [0] the newest.
  struct GroundedPose {
    engine::Vector3 position;
    float heading = 0;
    double time = 0;
  };
  GroundedPose groundedPoses_[2];
  int groundedPoseCount_ = 0;
  float killHeight_ = 0;
  bool killHeightKnown_ = false;
  double killHeightTime_ = 0;
  std::vector<engine::Collider*> colliderScratch_;  // kept for its capacity

  engine::Ref<engine::RigidBody> rb_;
  engine::Bounds bounds_;
  float size_ = 0;
  bool vehicleIsGrounded_ = false;
  float currentSpeed_ = 0;
  float velocityAngle_ = 0;
  float prevVelocityAngle_ = 0;
  bool reportedBadVelocity_ = false;
};

}  // namespace Zavrin
