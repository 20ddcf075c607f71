/*
 * Couples a trailer to a car, carries it through the towing and parks it afterwards.
 * ConnectVehicle records the car, builds the joint and links lamps and triggers; PerPhysicsStep
 * then compares ConnectedToCar with ConfigurableJoint and clears up whichever is left without the
 * other. A fresh coupling holds the body still until the connectors meet, and once the slack is
 * gone the wheels follow the car's gear and brake. towing_ remembers that a car was set, which
 * tells a car destroyed meanwhile from an ordinary uncoupling.
 */
#include "vehicles/TrailerController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/physics/RigidBody.h"
#include "foundation/MathExtentions.h"
#include "vehicles/CarController.h"

namespace Zavrin {

namespace {
constexpr float kLegArrivedSqr = 1e-10f;
constexpr float kLimitSpring = 10000000;
constexpr float kLimitDamper = 1000000;
}  // namespace

void TrailerController::OnCreate() {
  VehicleController::OnCreate();
  if (!TrailerSupportObject) engine::log::Error("[{}] trailer without TrailerSupportObject", Owner().Name());
  if (!TrailerConnectorPosition)
    engine::log::Error("[{}] trailer without TrailerConnectorPosition: it cannot be coupled", Owner().Name());
  SupportTargetPos = DisconnectedSupportPosition;
  if (!CarLighting) CarLighting = Owner().GetComponent<IVehicleLighting>();
}

void TrailerController::LetGoOfLamps(CarController& car) {
  if (auto* carLamps = car.Owner().GetComponent<IVehicleLighting>()) carLamps->SetAdditionalLighting(nullptr);
  if (IVehicleLighting* lamps = CarLighting.Get()) lamps->SwithOffAllLights();
}

// Restores the earlier set first, so the list holds just what this call disabled. Triggers that
// were already off are skipped and therefore stay off when the coupling ends.
void TrailerController::SwitchOffCouplingTriggers(const CarController& car) {
  SwitchOnCouplingTriggers();
  std::vector<engine::Collider*> colliders;
  Owner().GetComponentsInChildren(colliders);
  for (engine::Collider* c : colliders) {
    if (!c->isTrigger || !c->Enabled() || !car.TrailerConnectorMask.Contains(c->Owner().Layer())) continue;
    c->SetEnabled(false);
    switchedOffTriggers_.emplace_back(c);
  }
}

void TrailerController::SwitchOnCouplingTriggers() {
  for (const engine::Ref<engine::Collider>& trigger : switchedOffTriggers_)
    if (engine::Collider* c = trigger.Get()) c->SetEnabled(true);
  switchedOffTriggers_.clear();
}

// The previous car's lamps are released before the new ones are linked, so coupling to the same
// car again also works. A failed CreateJoint needs no handling here: the next physics step finds a
// car without a joint and has it let go.
void TrailerController::ConnectVehicle(CarController* car) {
  CarController* previous = ConnectedToCar.Get();
  ConnectedToCar = car;
  towing_ = car != nullptr;
  if (previous) LetGoOfLamps(*previous);
  SwitchOnCouplingTriggers();
  if (car) {
    CreateJoint();
    SwitchOffCouplingTriggers(*car);
    // The car's lamp commands now drive ours too.
    if (auto* carLamps = car->Owner().GetComponent<IVehicleLighting>())
      carLamps->SetAdditionalLighting(CarLighting.Get());
  }
  SupportTargetPos = car ? ConnectedSupportPosition : DisconnectedSupportPosition;
}

// -1 cannot be mistaken for connectors that touch, whose gap is 0; callers have to rule it out
// before using the value as a distance.
float TrailerController::ConnectorGapSqr(const CarController& car) const {
  const engine::SceneObject* ours = TrailerConnectorPosition.Get();
  const engine::SceneObject* hitch = car.TrailerConnectorPosition.Get();
  if (!ours || !hitch) return -1;
  return (hitch->Position() - ours->Position()).SqrMagnitude();
}

bool TrailerController::CreateJoint() {
  CarController* car = ConnectedToCar.Get();
  engine::RigidBody* rb = RB();
  engine::RigidBody* carBody = car ? car->RB() : nullptr;
  const engine::SceneObject* ours = TrailerConnectorPosition.Get();
  const engine::SceneObject* hitch = car ? car->TrailerConnectorPosition.Get() : nullptr;
  if (!car || !rb || !carBody) return false;
  if (!ours) {
    engine::log::Error("[{}] trailer without TrailerConnectorPosition: it cannot be coupled", Owner().Name());
    return false;
  }
  if (!hitch) {
    engine::log::Error("[{}] car without TrailerConnectorPosition: it cannot tow {}", car->Owner().Name(),
                       Owner().Name());
    return false;
  }
  // Removed at once, not deferred, so the trailer does not hang on two joints.
  if (engine::ConfigurableJoint* old = ConfigurableJoint.Get()) GetRuntime().DestroyImmediate(old);

  // Built as if the trailer stood in line with the car, so the angle limits count from straight
  // behind it whatever the angle it was backed up to at.
  engine::SceneObject& self = Owner();
  const engine::Quaternion rotation = self.Rotation();
  self.SetRotation(car->Owner().Rotation());
  auto* joint = self.AddComponent<engine::ConfigurableJoint>();
  joint->connectedBody = carBody;
  joint->autoConfigureConnectedAnchor = false;
  // Both anchors are positions in the parent's frame, so each connector must be a direct child of
  // its vehicle's object.
  joint->connectedAnchor = hitch->LocalPosition();
  joint->anchor = ours->LocalPosition();
  joint->axis = JointConfig.Axis;
  // The joint's second axis runs along the drawbar: the limited axis is the reach the slack is in.
  joint->secondaryAxis = engine::Vector3::Forward();
  // With the default Axis the joint's x points up and its y forward, which is why YMotion is the
  // limited one by default.
  joint->xMotion = JointConfig.XMotion;
  joint->yMotion = JointConfig.YMotion;
  joint->zMotion = JointConfig.ZMotion;
  joint->angularXMotion = JointConfig.AngularXMotion;
  joint->angularYMotion = JointConfig.AngularYMotion;
  joint->angularZMotion = JointConfig.AngularZMotion;
  // With the default Axis the x limits let the trailer swing 100 degrees to either side; y is roll
  // about the drawbar and z is pitch.
  joint->highAngularXLimit.limit = JointConfig.HighAngularXLimit;
  joint->lowAngularXLimit.limit = JointConfig.LowAngularXLimit;
  joint->angularYLimit.limit = JointConfig.AngularYLimit;
  joint->angularZLimit.limit = JointConfig.AngularZLimit;
  // Asking the body builds what changed, the joint among them, while the trailer is turned.
  (void)rb->Velocity();
  // Turned back before the gap is measured, because the turn moved our connector. A squared gap of
  // 0.09 then gives 0.3 m of slack.
  self.SetRotation(rotation);

  // The joint starts with exactly the gap as slack.
  joint->linearLimit.limit = std::sqrt(std::max(ConnectorGapSqr(*car), 0.0f));
  joint->linearLimitSpring.spring = kLimitSpring;
  joint->linearLimitSpring.damper = kLimitDamper;
  joint->breakForce = JointConfig.BrakeForce;
  joint->breakTorque = JointConfig.BreakTorque;
  joint->enableCollision = false;
  ConfigurableJoint = joint;
  AfterJointCreate = true;
  return true;
}

// Just reports; PerPhysicsStep notices the lost joint and does the uncoupling.
void TrailerController::OnJointBreak(float breakForce) {
  engine::log::Info("[{}] the coupling broke under {:.0f}", Owner().Name(), breakForce);
}

void TrailerController::MoveSupport(float step) {
  engine::SceneObject* leg = TrailerSupportObject.Get();
  if (!leg) return;
  const engine::Vector3 at = leg->LocalPosition();
  if ((at - SupportTargetPos).SqrMagnitude() <= kLegArrivedSqr) return;
  leg->SetLocalPosition(engine::Vector3::MoveTowards(at, SupportTargetPos, step));
}

void TrailerController::SetWheels(float motorTorque, float brake) {
  for (const engine::Ref<Wheel>& wheel : Wheels) {
    if (Wheel* w = wheel.Get()) {
      w->SetMotorTorque(motorTorque, true);
      w->SetBrakeTorque(brake);
    }
  }
}

// For a car that no longer exists: it touches the trailer's side alone and leaves any remaining
// joint to PerPhysicsStep, which removes it right after.
void TrailerController::Park() {
  // The car is gone, its lamps with it: ours must not stay lit or blinking.
  if (IVehicleLighting* lamps = CarLighting.Get()) lamps->SwithOffAllLights();
  SwitchOnCouplingTriggers();
  ConnectedToCar = {};
  towing_ = false;
  SupportTargetPos = DisconnectedSupportPosition;
}

void TrailerController::PerPhysicsStep() {
  VehicleController::PerPhysicsStep();
  const float dt = engine::Time::FixedDeltaTime();
  MoveSupport(dt);

  CarController* car = ConnectedToCar.Get();
  engine::ConfigurableJoint* joint = ConfigurableJoint.Get();
  // A joint marked for destruction can still be reached through its reference, but it counts as
  // gone.
  if (joint && joint->IsDestroying()) joint = nullptr;

  // Torn off (or never made): the car lets go, which parks us.
  if (!joint && car) {
    car->TryConnectDisconnectTrailer();
    car = ConnectedToCar.Get();
  }
  if (!car && towing_) {
    // The car went away under us (destroyed while towing): nothing may stay tied to it.
    engine::log::Error("[{}] the towing car is gone: the trailer is parked", Owner().Name());
    Park();
  }
  // Uncoupling left the joint in place; it is dropped here, after the checks above have settled
  // whether a car remains.
  if (joint && !car) {
    GetRuntime().Destroy(joint);
    ConfigurableJoint = {};
    joint = nullptr;
    AfterJointCreate = false;
  }

  // Zeroing the speeds in each step keeps the joint's pull from flinging the trailer at the car.
  // The connectors have met within 0.05 m, the root of 0.0025; a gap of -1 does not count.
  if (AfterJointCreate && joint && car) {
    if (engine::RigidBody* rb = RB()) {
      rb->SetVelocity(engine::Vector3::Zero());
      rb->SetAngularVelocity(engine::Vector3::Zero());
    }
    const float gap = ConnectorGapSqr(*car);
    if (gap >= 0 && gap < kConnectorsMetSqr) AfterJointCreate = false;
  }

  // A 0.02 s step at ConnectSpeed 2 takes 4 % of the slack, so 0.3 becomes 0.288. Shrinking by a
  // share would never reach zero, hence the snap below kSnapSlack. The brakes stay off meanwhile
  // so that the wheels can roll.
  if (joint && joint->linearLimit.limit > 0) {
    float& slack = joint->linearLimit.limit;
    slack = slack < kSnapSlack ? 0.0f : slack + (0 - slack) * MathExtentions::Clamp(dt * ConnectSpeed);
    SetWheels(kRollingTorque, 0);
  } else if (car) {
    // In neutral the rolling torque is left out, so the brake can hold the wheels at rest.
    SetWheels(car->CurrentGear() == 0 ? 0.0f : kRollingTorque, car->CurrentBrake());
  } else {
    SetWheels(0, 1);
  }
}

}  // namespace Zavrin
