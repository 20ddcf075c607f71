#pragma once
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Vector3.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "vehicles/ConfigurableJointConfig.h"
#include "vehicles/IVehicleLighting.h"
#include "vehicles/VehicleController.h"

namespace Zavrin {

class CarController;

// A vehicle without an engine that a car tows on a joint. Coupling holds it still until the two
// connectors meet while the joint's slack is reeled in, lifts its support leg and lets it brake with
// the car; uncoupled (or torn off) it lowers the leg and stands on its brakes.
class TrailerController : public VehicleController {
 public:
  // Joint slack below this is taken in at once; connectors this close (squared) have met.
  static constexpr float kSnapSlack = 0.01f;
  static constexpr float kConnectorsMetSqr = 0.0025f;
  // A motor torque too small to push, which keeps a towed wheel's brake from holding it at rest.
  static constexpr float kRollingTorque = 0.0000001f;

  engine::Ref<engine::SceneObject> TrailerConnectorPosition;           // the coupling point, a direct child
  engine::Ref<engine::SceneObject> TrailerSupportObject;               // the support leg
  engine::Vector3 ConnectedSupportPosition = engine::Vector3::Zero();  // leg retracted (local)
  engine::Vector3 DisconnectedSupportPosition = engine::Vector3::Zero();  // leg down (local)
  float ConnectSpeed = 2;  // per second: share of the slack reeled in
  ConfigurableJointConfig JointConfig;
  engine::Ref<IVehicleLighting> CarLighting;  // the trailer's lamps; its own when left empty

  engine::Ref<CarController> ConnectedToCar;
  engine::Ref<engine::ConfigurableJoint> ConfigurableJoint;
  engine::Vector3 SupportTargetPos = engine::Vector3::Zero();
  bool AfterJointCreate = false;  // held still until the connectors meet

  // Couples to `car`, or uncouples with none; the joint goes in the next physics step.
  void ConnectVehicle(CarController* car);
  // Builds the coupling joint to ConnectedToCar; false (and logged) when a connector is missing.
  bool CreateJoint();

  bool WheelsAreDriven() const override { return false; }

  void OnCreate() override;
  void PerPhysicsStep() override;
  void OnJointBreak(float breakForce) override;

  static void Describe(engine::TypeBuilder<TrailerController>& t) {
    t.Field("TrailerConnectorPosition", &TrailerController::TrailerConnectorPosition)
        .Field("TrailerSupportObject", &TrailerController::TrailerSupportObject)
        .Field("ConnectedSupportPosition", &TrailerController::ConnectedSupportPosition)
        .Field("DisconnectedSupportPosition", &TrailerController::DisconnectedSupportPosition)
        .Field("ConnectSpeed", &TrailerController::ConnectSpeed)
        .Field("JointConfig", &TrailerController::JointConfig)
        .Field("CarLighting", &TrailerController::CarLighting);
  }

 private:
  void MoveSupport(float step);
  void SetWheels(float motorTorque, float brake);
  // The world distance between the car's hitch and our connector, squared; -1 when one is missing.
  float ConnectorGapSqr(const CarController& car) const;
  void Park();
  // The towing car's lamps stop driving ours, and ours go dark.
  void LetGoOfLamps(CarController& car);
  // While towing, the coupling triggers (ours on the car's connector layers) are off: they would
  // only touch the car's body every step, for nothing, since the car ignores them while it tows.
  void SwitchOffCouplingTriggers(const CarController& car);
  void SwitchOnCouplingTriggers();

  bool towing_ = false;  // ConnectedToCar was set alive: its loss is news
  std::vector<engine::Ref<engine::Collider>> switchedOffTriggers_;
};

}  // namespace Zavrin
