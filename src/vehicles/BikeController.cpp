/*
 * Adds balance, lean, stoppies and crashes to the car simulation. Each physics step runs the base
 * class, checks for a crash, measures lean and nose pitch against the ground, and ends by writing
 * an angular velocity that moves the bike towards its target lean. The measurements are members
 * that the stoppie helpers read, so they must be taken before those helpers are called. LateFrame
 * only poses the handlebar and forks, and ResetVehicle ends a crash.
 */
#include "vehicles/BikeController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/RigidBody.h"
#include "foundation/ActionExtentions.h"
#include "foundation/MathExtentions.h"

namespace Zavrin {

namespace {
constexpr float kStuckWheelTorque = -0.001f;  // frees a standing rear wheel so reverse can roll it
constexpr float kReverseAcceleration = 5;     // m/s per second towards the reverse speed
constexpr float kForkFollow = 0.5f;           // share of the way the forks move per frame
constexpr float kStoppieResponse = 5;         // per second: how fast the pitch hold closes its error

// NaN fails every comparison and could slip through a clamp into the body's velocity, so it counts
// as no input.
float Axis(float v) { return std::isnan(v) ? 0.0f : MathExtentions::Clamp(v, -1.0f, 1.0f); }
float Pedal(float v) { return std::isnan(v) ? 0.0f : MathExtentions::Clamp(v, 0.0f, 1.0f); }
bool Healthy(const Wheel* w) { return w && !w->IsDead(); }
}  // namespace

engine::Vector3 BikeController::LocalPoint(const engine::Ref<engine::SceneObject>& point) const {
  const engine::SceneObject* o = point.Get();
  return o ? Owner().InverseTransformPoint(o->Position()) : engine::Vector3::Zero();
}

void BikeController::OnCreate() {
  CarController::OnCreate();
  engine::SceneObject& self = Owner();
  // PerPhysicsStep gives up before the balance code when balance_ is false.
  if (Wheels.size() < 2 || !Wheels[0] || !Wheels[1]) {
    engine::log::Error("[{}] BikeController needs its front and rear wheel: no balance help", self.Name());
    balance_ = false;
  }
  for (auto [what, point] :
       {std::pair{"Handlebar", &Handlebar}, std::pair{"FrontFork", &FrontFork},
        std::pair{"RearFork", &RearFork}, std::pair{"FrontComPosition", &FrontComPosition},
        std::pair{"RearComPosition", &RearComPosition}}) {
    // Only logged: the code that uses these parts checks for each and leaves out its effect.
    if (!point->Get()) engine::log::Error("[{}] BikeController without {}", self.Name(), what);
  }

  engine::SceneObject* rearFork = RearFork.Get();
  // The pivot takes the fork's place under its parent without rotation. LateFrame measures the
  // wheel in the pivot's frame, which the arm's own swing does not disturb.
  if (!RearForkParent && rearFork) {
    engine::SceneObject* pivot = GetScene().CreateObject(rearFork->Name() + "_Parent", rearFork->Parent());
    pivot->SetLocalPosition(rearFork->LocalPosition());
    pivot->SetLocalRotation(engine::Quaternion::Identity());
    RearForkParent = pivot;
    rearFork->SetParent(pivot);
  }
  if (const engine::SceneObject* bar = Handlebar.Get()) HandlebarAwakeRotation = bar->LocalRotation();
  if (const engine::SceneObject* fork = FrontFork.Get()) FrontForkAwakePosition = fork->LocalPosition();
  if (const Wheel* rear = RearWheel(); rear && rearFork) {
    const engine::Vector3 p = rearFork->InverseTransformPoint(rear->Owner().Position());
    engine::Vector3 euler = engine::Quaternion::LookRotation(-p, engine::Vector3::Up()).EulerAngles();
    // Negating the pitch makes this undo the look rotation that LateFrame multiplies it by: for an
    // unrotated arm with the wheel straight behind, a wheel still at this place gives no rotation.
    euler.x = -euler.x;
    RearForkAwakeLockRotation = engine::Quaternion::Euler(euler);
  }
}

void BikeController::Crash() {
  // Set before the event, so handlers already see InCrash() as true; control is blocked only after
  // they return.
  inCrash_ = true;
  ActionExtentions::SafeInvoke(OnCrashAction);
  SetBlockControl(true);
  // The balance step stops running in a crash, so a shifted centre of mass would otherwise stay
  // shifted.
  if (engine::RigidBody* rb = RB(); rb && COM) rb->SetCenterOfMass(COM->LocalPosition());
}

void BikeController::ShiftCenterOfMass(float pitch) {
  engine::RigidBody* rb = RB();
  if (!rb || !COM) return;
  const engine::Vector3 com = COM->LocalPosition();
  const Wheel* front = FrontWheel();
  const Wheel* rear = RearWheel();
  const float limit = Bike.MaxHeightDiffWheelsForChangeCom;
  // With a limit of 1, a rear wheel 0.25 above the front gives t = -0.25, so a forward lean keeps
  // three quarters of its shift. A limit of 0 turns the fading off.
  const float t = limit != 0 ? (front->Owner().Position().y - rear->Owner().Position().y) / limit : 0.0f;
  engine::Vector3 target = com;
  // The shift fades out as the raised end reaches the height difference.
  if (pitch > 0 && FrontComPosition) {
    target = engine::Vector3::Lerp(LocalPoint(FrontComPosition), com, MathExtentions::Clamp(-t));
  } else if (pitch < 0 && RearComPosition) {
    target = engine::Vector3::Lerp(LocalPoint(RearComPosition), com, MathExtentions::Clamp(t));
  }
  if (!(rb->CenterOfMass() == target)) rb->SetCenterOfMass(target);
}

float BikeController::StoppieTarget(float pitch) const {
  const bool riding = pitch > 0 && FrontWheel()->IsGrounded() && CurrentGear() >= 0 &&
                      CurrentSpeed() > Bike.StoppieMinSpeed && CurrentBrake() > 0;
  // With StoppieMaxPitch 30, half pitch and 0.8 brake aim for 12 degrees. StoppieHolds takes 0 as
  // no stoppie wanted.
  return riding ? Bike.StoppieMaxPitch * pitch * CurrentBrake() : 0.0f;
}

// Holding a stoppie, or bringing one down until the rear lands; otherwise (a front-first landing
// too) the bike pitches on its suspension as it will.
bool BikeController::StoppieHolds(float pitch) const {
  // holdingPitch_ still has the previous step's answer here, so a hold outlasts its target but
  // cannot begin without one.
  return StoppieTarget(pitch) > 0 || (holdingPitch_ && !RearWheel()->IsGrounded());
}

float BikeController::StoppiePitchRate(float pitch, float omegaX) const {
  const float error = StoppieTarget(pitch) - nosePitch_;
  // An error of 10 degrees asks for about 0.87 rad/s; with the default limit of 1.5 the cap takes
  // over from about 17 degrees.
  const float rate = MathExtentions::Clamp(error * engine::Mathf::Deg2Rad * kStoppieResponse,
                                           -Bike.StoppiePitchRate, Bike.StoppiePitchRate);
  // The caller adds this to the present pitch rate, so subtracting that rate leaves exactly the
  // wanted one.
  return rate - omegaX;
}

void BikeController::PerPhysicsStep() {
  CarController::PerPhysicsStep();
  engine::RigidBody* rb = RB();
  if (!rb || !balance_) return;
  engine::SceneObject& self = Owner();
  const float dt = engine::Time::FixedDeltaTime();

  engine::Vector3 v = self.InverseTransformDirection(rb->Velocity());
  const engine::Vector3 p = PrevVelocity;
  // Stored before the early return below, so the next difference spans one step even while the
  // balance is off.
  PrevVelocity = v;
  Wheel* front = FrontWheel();
  Wheel* rear = RearWheel();
  if (inCrash_ || !Healthy(front) || !Healthy(rear)) return;

  // The lengths are squared: the default 100 means a change of 10 m/s in one step. Each velocity
  // is in the bike's axes of its own step, so a sudden turn counts too.
  if ((p - v).SqrMagnitude() > Bike.MaxSqrGForceForCrash ||
      (v.z < -Bike.MaxReverseSpeedForCrash && VehicleIsGrounded())) {
    Crash();
    return;
  }

  // Off the ground the bike's own up axis stands in, which makes the measured lean 0.
  engine::Vector3 normal = self.Up();
  if (VehicleIsGrounded()) {
    engine::Vector3 sum = engine::Vector3::Zero();
    int grounded = 0;
    for (const engine::Ref<Wheel>& wheel : Wheels) {
      const Wheel* w = wheel.Get();
      if (!w || !w->IsGrounded()) continue;
      sum = sum + w->Hit.normal;
      ++grounded;
    }
    if (grounded > 0) normal = sum / static_cast<float>(grounded);
  }
  // About the bike's own length only: a pitched bike (on one wheel) is not leaning.
  const engine::Vector3 along = self.Forward();
  lean_ =
      engine::Vector3::SignedAngle(normal - along * engine::Vector3::Dot(normal, along), self.Up(), along);
  // Steering right is positive and a right lean negative: a curve value of 40 at half right
  // steering gives -20.
  leanTarget_ = Bike.SpeedRollAngle.Evaluate(CurrentSpeed()) * -HorizontalControl();
  const engine::Vector3 ground = front->IsGrounded() ? front->Hit.normal : normal;
  // A dipping nose points into the ground and makes the dot product negative: -0.5 becomes 30
  // degrees. The clamp keeps rounding from giving asin a value outside its range.
  nosePitch_ = -std::asin(MathExtentions::Clamp(engine::Vector3::Dot(self.Forward(), ground), -1.0f, 1.0f)) *
               engine::Mathf::Rad2Deg;

  const ICarControl* control = CarControl();
  if (control) {
    AdditionalYawAngular =
        front->IsGrounded() ? 0.0f : Bike.MaxYawAngularInAir * dt * Axis(control->Horizontal());
    const float pitch = Axis(control->Pitch());
    if (VehicleIsGrounded()) {
      ShiftCenterOfMass(pitch);
      const float omegaX = self.InverseTransformDirection(rb->AngularVelocity()).x;
      // A StoppieMaxPitch of 0, the default, turns the hold off altogether.
      holdingPitch_ = Bike.StoppieMaxPitch > 0 && StoppieHolds(pitch);
      AdditionalPitchAngular = holdingPitch_ ? StoppiePitchRate(pitch, omegaX) : 0.0f;
      // The weight is on the front tyre: it takes the braking the rear cannot, unless the ABS let go.
      if (holdingPitch_ && StoppieTarget(pitch) > 0 && front->CurrentBrakeTorque > 0)
        front->CurrentBrakeTorque =
            std::max(front->CurrentBrakeTorque, Bike.StoppieBrakeTorque * CurrentBrake());
    } else {
      holdingPitch_ = false;
      AdditionalPitchAngular = Bike.MaxPitchAngularInAir * dt * pitch;
    }
  }

  if (CurrentGear() == -1) {
    rear->SetMotorTorque(rear->RPM() == 0 ? kStuckWheelTorque : 0.0f, false);
    const float reverse = control ? Pedal(control->BrakeReverse()) : 0.0f;
    // Reverse moves the body directly instead of driving the wheel. At a 0.02 s step the speed
    // changes by at most 0.1 m/s per step, and a released pedal brings it to 0.
    v.z = engine::Mathf::MoveTowards(v.z, -Bike.TargetReverseSpeed * reverse, kReverseAcceleration * dt);
    rb->SetVelocity(self.TransformDirection(v));
  }

  const engine::Vector3 omega = self.InverseTransformDirection(rb->AngularVelocity());
  const float error = leanTarget_ - lean_;
  // The curve takes the size of the error and the sign is put back below: target -20 and lean -5
  // look up 15 and roll negatively. The result replaces the old roll rate, while pitch is added
  // to.
  const float roll = Bike.RollAngualrLimit.Evaluate(std::fabs(error));
  // On the front wheel alone nothing holds the heading but the rider: no yaw while the rear is up.
  const bool onFrontWheel = front->IsGrounded() && !rear->IsGrounded() && holdingPitch_;
  const engine::Vector3 w = self.TransformDirection(
      {omega.x + AdditionalPitchAngular, onFrontWheel ? 0.0f : omega.y, error >= 0 ? roll : -roll});

  const float k = MathExtentions::Clamp(lean_ / 90, -1.0f, 1.0f);
  for (Wheel* wheel : {front, rear}) {
    engine::SceneObject& o = wheel->Owner();
    engine::Vector3 local = o.LocalPosition();
    // At 45 degrees of lean k is 0.5, so the default offset of 0.1 shifts both wheels by -0.05.
    local.x = Bike.WheelOffsetInMaxRoll * -k;
    if (!(local == o.LocalPosition())) o.SetLocalPosition(local);
  }

  // The extra yaw is added after the change to world axes, so it turns about the vertical however
  // the bike is pitched.
  rb->SetAngularVelocity({w.x, w.y + AdditionalYawAngular, w.z});
}

void BikeController::LateFrame() {
  CarController::LateFrame();
  if (!VehicleIsVisible()) return;
  if (engine::SceneObject* bar = Handlebar.Get())
    bar->SetLocalRotation(HandlebarAwakeRotation *
                          engine::Quaternion::AngleAxis(CurrentSteerAngle, engine::Vector3::Up()));
  const Wheel* front = FrontWheel();
  if (engine::SceneObject* fork = FrontFork.Get(); fork && Healthy(front)) {
    const engine::Vector3 q = front->Owner().InverseTransformPoint(front->Position);
    // Covers half of the remaining way each frame, so 7/8 of it after three.
    fork->SetLocalPosition(
        engine::Vector3::Lerp(fork->LocalPosition(), FrontForkAwakePosition + q, kForkFollow));
  }
  const Wheel* rear = RearWheel();
  engine::SceneObject* arm = RearFork.Get();
  const engine::SceneObject* pivot = RearForkParent.Get();
  if (arm && pivot && Healthy(rear)) {
    const engine::Vector3 r = pivot->InverseTransformPoint(rear->Position);
    // Dropping x keeps the arm swinging only up and down. The signs point the look direction away
    // from the wheel, as in OnCreate.
    const engine::Quaternion target =
        RearForkAwakeLockRotation * engine::Quaternion::LookRotation({0, -r.y, -r.z}, engine::Vector3::Up());
    arm->SetLocalRotation(engine::Quaternion::Lerp(arm->LocalRotation(), target, kForkFollow));
  }
}

void BikeController::ResetVehicle() {
  CarController::ResetVehicle();
  inCrash_ = false;
  SetBlockControl(false);
  // A speed kept from before the reset could make the next step's difference look like a crash.
  PrevVelocity = engine::Vector3::Zero();
  holdingPitch_ = false;
}

}  // namespace Zavrin
