/*
 * Simulates a driven car one physics step at a time. The engine part reads the control into the
 * pedal values and moves the RPM; the transmission turns both into wheel torque and may shift;
 * brakes and steering then use the same pedals and the gear just chosen. The parts share their
 * results through member fields, so their order matters. Starting the engine runs as a task over
 * several frames and owns the RPM meanwhile. Gear commands from outside and from the automatic box
 * go through the same two methods, told apart by a flag. A trailer is remembered on trigger
 * contact and coupled on request.
 */
#include "vehicles/CarController.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/TaskScheduler.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "foundation/ActionExtentions.h"
#include "foundation/MathExtentions.h"
#include "vehicles/TrailerController.h"

namespace Zavrin {

namespace {
constexpr float kRevOverWheel = 400;       // engine RPM a drive wheel may run ahead before it is held back
constexpr float kFreeRevStep = 1000;       // a free-revving engine heads this far above where it is
constexpr float kEngineLoadRange = 300;    // RPM gap that counts as full load
constexpr float kTcsSlope = 2;             // traction control: 4 - TCS - 2 x slip, kept in [0, 1]
constexpr float kUpshiftBlockSlip = 0.9f;  // a drive wheel slipping more than this blocks upshifts
constexpr float kNeutralBelowIdle = 10;    // first gear drops to neutral this far below idle
constexpr float kLaunchHoldSpeed = 5;      // m/s below which both pedals hold only the free wheels
constexpr float kAbsBase = 2.8f;           // ABS releases a wheel above 2.8 - 1.2 x ABS of slip
constexpr float kAbsPerStrength = 1.2f;
constexpr float kTurboIdlePedal = 0.2f;  // the turbo spools down below this accelerator
constexpr float kDriftHelpMinAngle = 0.001f;
constexpr float kDriftResistanceMaxAngle = 150;
constexpr float kDriftResistanceFullAngle = 60;
constexpr float kSpinHelpScale = 5;
constexpr float kDriftLimitRate = 10;

// A timer run down by whole steps keeps a float residue (2 s less 100 steps of 0.02 s is not 0);
// what is left below 1 % of a step counts as spent.
void RunDown(float& timer, float step) {
  timer -= step;
  // A positive residue becomes 0, but a timer that overshot keeps its negative value, up to a step
  // below zero. Callers test for > 0 or clamp the result themselves.
  if (timer < step * 0.01f) timer = std::min(timer, 0.0f);
}

bool IsZero(float v) { return std::fabs(v) < 8 * std::numeric_limits<float>::denorm_min(); }

// Control values: a broken driver reads as released, and nothing leaves its documented range.
float Pedal(float v) { return std::isnan(v) ? 0.0f : MathExtentions::Clamp(v, 0.0f, 1.0f); }
float Axis(float v) { return std::isnan(v) ? 0.0f : MathExtentions::Clamp(v, -1.0f, 1.0f); }

// Moves `value` towards `target` by the share rate x step of the difference.
float Approach(float value, float target, float rate, float step) {
  // The share is clamped, so a high rate or a long step lands on the target instead of
  // overshooting. Rate 5 with a 0.02 s step closes a tenth of the gap.
  return value + (target - value) * MathExtentions::Clamp(rate * step);
}
}  // namespace

ICarControl* CarController::CarControl() const {
  const engine::ObjectId id = carControl_.Id();
  engine::Object* o = engine::Object::Resolve(id);
  // Checked before the cached cast is used, so a destroyed control yields null and not the old
  // pointer.
  if (!o) return nullptr;
  // An id names one object for its whole life, so the cast made for it stays right.
  if (!(id == castControlId_)) {
    castControl_ = dynamic_cast<ICarControl*>(o);
    castControlId_ = id;
  }
  return castControl_;
}

float CarController::EngineHealth() const {
  const DamageableObject* part = EngineDamageableObject.Get();
  return part ? part->HealthPercent() : 1.0f;
}

bool CarController::InHandBrake() const {
  const ICarControl* control = CarControl();
  return control && control->HandBrake() && !blockControl_;
}

float CarController::HorizontalControl() const {
  const ICarControl* control = CarControl();
  return control && !blockControl_ ? Axis(control->Horizontal()) : 0.0f;
}

float CarController::GearRatio(int gear) const {
  // Reverse (-1) sits at index 0 and neutral at 1. Neutral's ratio is 0, so callers that divide by
  // a ratio have to check it first.
  const int index = gear + 1;
  return index >= 0 && index < static_cast<int>(AllGearsRatio.size())
             ? AllGearsRatio[static_cast<size_t>(index)]
             : 0.0f;
}

int CarController::TopGear() const {
  // The table of set-up; the designer's list before it.
  return AllGearsRatio.empty() ? static_cast<int>(Gearbox.GearsRatio.size())
                               : static_cast<int>(AllGearsRatio.size()) - 2;
}

void CarController::SetCurrentGear(int gear) {
  gear = std::clamp(gear, -1, TopGear());  // there are no ratios beyond these
  if (gear == _CurrentGear) return;
  // Stored before the event, so a listener that asks for the current gear gets the new one.
  _CurrentGear = gear;
  ActionExtentions::SafeInvoke(OnChangeGearAction, gear);
}

// Multiplies independent factors; the curve is read in thousands of RPM. The result scales
// MaxMotorTorque, so it is a factor and not a torque in itself.
float CarController::CurrentMotorTorque() const {
  const float base = Engine.MotorTorqueFromRpmCurve.Evaluate(engineRPM_ * 0.001f);
  const float turbo = 1 + currentTurbo_ * Engine.TurboAdditionalTorque;
  const float boost = inBoost_ ? 1 + Engine.BoostAdditionalPower : 1.0f;
  const float traction = Steer.TCS > 0 ? tcsMultiplayer_ : 1.0f;
  float speed = 1;
  if (Engine.SpeedLimit > 0) {
    const float limit = Engine.SpeedLimit;
    // Full power up to half the limit, then a linear fade to none at the limit. With a limit of
    // 40, a speed of 30 gives (30 - 40) / (20 - 40) = 0.5.
    speed = MathExtentions::Clamp((CurrentSpeed() - limit) / (0.5f * limit - limit));
  }
  return base * turbo * boost * traction * speed;
}

// --- set-up ---------------------------------------------------------------------------------------

void CarController::OnCreate() {
  VehicleController::OnCreate();
  if (!CarControl()) carControl_ = GetComponent<ICarControl>();
  // Must come before AwakeEngine, which divides the torque by the number of drive wheels collected
  // here.
  AwakeTransmition();
  AwakeEngine();
  AwakeSteering();
  if (engine::SceneObject* wheel = SteerWheel.Get()) {
    SteerWheelStartXAngle = wheel->LocalRotation().EulerAngles().x;
  }
}

void CarController::AwakeTransmition() {
  const std::vector<float>& gears = Gearbox.GearsRatio;
  // Two extra entries hold reverse and neutral. Gears 3 and 2 with a reverse of 3 and a main ratio
  // of 4 give -12, 0, 12, 8; the negative sign is what makes reverse torque push backwards.
  AllGearsRatio.assign(gears.size() + 2, 0.0f);
  AllGearsRatio[0] = -Gearbox.ReversGearRatio * Gearbox.MainRatio;
  for (size_t k = 0; k < gears.size(); ++k) AllGearsRatio[k + 2] = gears[k] * Gearbox.MainRatio;

  DriveWheels.clear();
  for (const engine::Ref<Wheel>& wheel : Wheels) {
    if (Wheel* w = wheel.Get(); w && w->DriveWheel) DriveWheels.push_back(wheel);
  }
}

void CarController::AwakeEngine() {
  if (DriveWheels.empty()) {
    engine::log::Error("[{}] CarController without a drive wheel: the engine drives nothing", Owner().Name());
    MaxMotorTorque = 0;
  } else {
    MaxMotorTorque = Engine.MaxMotorTorque / static_cast<float>(DriveWheels.size());
  }
  boostAmount_ = Engine.BoostAmount;
  if (StartEngineInAwake) {
    engineIsOn_ = true;
    engineRPM_ = MinRPM();
  }
}

void CarController::AwakeSteering() {
  SteeringWheels.clear();
  WheelMaxSteerAngle = 0;
  for (const engine::Ref<Wheel>& wheel : Wheels) {
    Wheel* w = wheel.Get();
    if (!w || !w->IsSteeringWheel()) continue;
    SteeringWheels.push_back(wheel);
    WheelMaxSteerAngle = std::max(WheelMaxSteerAngle, std::fabs(w->SteerPercent));
  }
}

// --- the physics step -----------------------------------------------------------------------------

void CarController::PerPhysicsStep() {
  // The engine part has to run first because it refreshes the pedal values the later parts read.
  // The visual steering wheel comes last, as it shows the steer angle set just before it.
  VehicleController::PerPhysicsStep();
  CheckConnectedTrailer();
  FixedUpdateEngine();
  FixedUpdateTransmition();
  FixedUpdateBrakeLogic();
  FixedUpdateSteering();
  UpdateSteerWheel();
}

void CarController::FixedUpdateEngine() {
  const float dt = engine::Time::FixedDeltaTime();
  ICarControl* control = CarControl();

  if (!engineIsOn_) {
    // The start task is writing the RPM now; going on would reset it to 0 in each physics step.
    if (StartTaskRunning()) return;
    engineRPM_ = 0;
    currentTurbo_ = 0;
    currentBrake_ = 0;
    currentAcceleration_ = 0;
    // Blocked controls still let the driver start the engine.
    if (control && Pedal(control->Acceleration()) > 0.5f) StartEngine();
    return;
  }

  if (!control || blockControl_) {
    currentAcceleration_ = 0;
    currentBrake_ = 0;
  } else if (IsLocalVehicle && AutomaticShifting() && CurrentGear() < 0) {
    // Automatic reverse: the reverse pedal drives, the accelerator brakes.
    currentAcceleration_ = Pedal(control->BrakeReverse());
    currentBrake_ = Pedal(control->Acceleration());
  } else {
    // In a forward gear, in neutral, with manual shifting or on a vehicle that is not local, the
    // pedals keep their own meaning. In manual reverse the accelerator therefore drives backwards.
    currentAcceleration_ = Pedal(control->Acceleration());
    currentBrake_ = Pedal(control->BrakeReverse());
  }
  // Both pedals on the move: the brake wins, or the two would fight to a standstill of neither.
  // Below launch speed both stay (the launch hold and the spin help want them); under the hand brake
  // the foot brake does nothing, so the throttle keeps driving.
  if (currentAcceleration_ > 0 && currentBrake_ > 0 && CurrentSpeed() >= kLaunchHoldSpeed && !InHandBrake()) {
    currentAcceleration_ = 0;
  }

  tcsMultiplayer_ = 1;
  if (Steer.TCS > 0 && currentAcceleration_ > 0.1f && !DriveWheels.empty()) {
    float slip = 0;
    for (const engine::Ref<Wheel>& wheel : DriveWheels) {
      if (const Wheel* w = wheel.Get()) slip += w->ForwardSlipNormalized;
    }
    // The mean forward slip of the drive wheels decides how much torque passes. With TCS at 1, a
    // slip of 1 gives a factor of 1, 1.25 gives 0.5, and 1.5 cuts the torque entirely.
    slip /= static_cast<float>(DriveWheels.size());
    tcsMultiplayer_ = MathExtentions::Clamp(-kTcsSlope * (0.5f * Steer.TCS + slip - 2));
  }

  // Damage scales the pedal itself, so it weakens torque, free revving and load together. At zero
  // health the car behaves as if the drive pedal were released, which also lets the automatic box
  // go to neutral.
  currentAcceleration_ *= EngineHealth();

  if (InCutOff) {
    if (CutOffTimer > 0) {
      RunDown(CutOffTimer, dt);
      engineRPM_ = Approach(engineRPM_, Engine.TargetCutOffRPM, Engine.RPMEngineToRPMWheelsFast, dt);
    } else {
      // The cut ends in the step after the timer has run out, exactly at the target RPM. The
      // normal rev logic below already runs in that same step.
      engineRPM_ = Engine.TargetCutOffRPM;
      InCutOff = false;
    }
  }

  // Wheel speed: dead wheels are switched off and left out.
  float wheelRPM = 0;
  int counted = 0;
  for (const engine::Ref<Wheel>& wheel : DriveWheels) {
    const Wheel* w = wheel.Get();
    if (!w || !w->Enabled()) continue;
    wheelRPM += w->RPM();
    ++counted;
  }
  // The mean is signed, so wheels turning opposite ways cancel out. Without an enabled drive wheel
  // the idle RPM stands in for it.
  wheelRPM = counted > 0 ? wheelRPM / static_cast<float>(counted) : MinRPM();

  engineLoad_ = 0;
  if (!InCutOff) {
    const int gear = CurrentGear();
    float target;
    if (!Gearbox.HasRGear && gear == -1) {
      target = 0;
    } else if (wheelRPM * static_cast<float>(gear) > 0 || InHandBrake()) {
      // The wheels dictate the revs through the gear. Under the hand brake this holds even for
      // standing wheels, so the engine falls to idle when they lock.
      target = std::fabs(wheelRPM) * std::fabs(GearRatio(gear));
    } else {
      // The target follows the engine's own RPM, so the pedal sets where it settles. At 3000 RPM a
      // full pedal aims for 4000, while half a pedal aims for 2000 and lets the revs drop.
      target = (engineRPM_ + kFreeRevStep) * currentAcceleration_;  // neutral or wheels against the gear
    }
    // The lower bound keeps a running engine from being pulled below idle by slow wheels.
    targetRPM_ = MathExtentions::Clamp(target, MinRPM(), MaxRPM());
    const bool revving = std::fabs(currentAcceleration_) > 0.1f && targetRPM_ > engineRPM_;
    const float rate = revving ? Engine.RPMEngineToRPMWheelsFast : Engine.RPMEngineToRPMWheelsSlow;
    // Taken before the RPM moves, while the gap to the target is still there. A gap of 150 RPM at
    // half pedal gives 150 / 300 x 0.5 = 0.25; a target below the present RPM gives a negative
    // load.
    engineLoad_ = MathExtentions::Clamp(targetRPM_ - engineRPM_, -kEngineLoadRange, kEngineLoadRange) /
                  kEngineLoadRange * currentAcceleration_;
    engineRPM_ = Approach(engineRPM_, targetRPM_, rate, dt);
  }

  // Also checked during a cut, so the cut time counts from the last step at or above the limit.
  if (engineRPM_ >= Engine.CutOffRPM) {
    PlayBackfireWithProbability();
    InCutOff = true;
    CutOffTimer = Engine.CutOffTime;
  }

  if (Engine.EnableTurbo) {
    const float pressure = Engine.CutOffRPM > 0 ? MathExtentions::Clamp(engineRPM_ / Engine.CutOffRPM) : 0.0f;
    // Lifting off or changing gear lets the pressure fall. Spooling up is slower at low revs,
    // because its rate is scaled by the same RPM share that sets the target.
    const float target = ChangeGearTimer > 0 || currentAcceleration_ < kTurboIdlePedal ? 0.0f : pressure;
    const float rate =
        target > currentTurbo_ ? pressure * Engine.TurboIncreaseSpeed : Engine.TurboDecreaseSpeed;
    currentTurbo_ = Approach(currentTurbo_, target, rate, dt);
  }

  inBoost_ = Engine.EnableBoost && control && control->Boost() && boostAmount_ > 0 && !blockControl_;
  if (inBoost_) {
    RunDown(boostAmount_, dt);
    // The countdown can end slightly below zero, and the amount is readable from outside as
    // seconds left.
    boostAmount_ = std::max(boostAmount_, 0.0f);
  }
}

void CarController::FixedUpdateTransmition() {
  const float dt = engine::Time::FixedDeltaTime();

  // Zero is written to the wheels explicitly, so torque from an earlier step does not linger.
  if (IsZero(currentAcceleration_) || (CurrentGear() < 0 && !Gearbox.HasRGear)) {
    for (const engine::Ref<Wheel>& wheel : DriveWheels) {
      if (Wheel* w = wheel.Get()) w->SetMotorTorque(0, false);
    }
  } else {
    const float ratio = GearRatio(CurrentGear());
    // The sign of the ratio gives the direction, and neutral's ratio of 0 gives no torque.
    float torque = currentAcceleration_ * CurrentMotorTorque() * MaxMotorTorque * ratio;
    if (ChangeGearTimer > 0) torque = 0;
    const float matching = ratio != 0 ? engineRPM_ / ratio : 0.0f;  // wheel RPM that matches the engine
    const float margin = ratio != 0 ? std::fabs(kRevOverWheel / ratio) : 0.0f;
    for (const engine::Ref<Wheel>& wheel : DriveWheels) {
      Wheel* w = wheel.Get();
      if (!w) continue;
      float wheelTorque = torque;
      const float rpm = w->RPM();
      // Applies to wheels that stand or turn the way the gear drives; one turning against it gets
      // the full torque.
      if (matching != 0 && matching * rpm >= 0) {
        // A wheel running ahead of the engine is held back, the harder the further ahead.
        const float excess = std::fabs(rpm) / (margin + std::fabs(matching));
        // At 4000 engine RPM and a ratio of 10, the matching wheel speed is 400 and the margin 40.
        // Below 440 the torque is untouched, at 440 it is zero, and at 550 the excess of 1.25
        // turns it into a quarter of the torque in the opposite direction.
        if (excess >= 1) wheelTorque = torque * (1 - excess);
      }
      w->SetMotorTorque(wheelTorque, false);
    }
  }

  // Counted down after the torque was set, so the step that ends a gear change still runs without
  // drive.
  if (ChangeGearTimer > 0) RunDown(ChangeGearTimer, dt);
  if (ManualShiftHoldTimer > 0) RunDown(ManualShiftHoldTimer, dt);
  if (!(ChangeGearTimer <= 0 && AutomaticShifting() && IsLocalVehicle)) return;
  if (ManualShiftHoldTimer > 0) return;  // the driver's own gear stands for a while
  // Marks the shifts made inside the call as the box's own, so they do not start the driver's hold
  // time. Set and cleared around the call because the choice has early returns.
  shiftingByItself_ = true;
  AutomaticGearChoice();
  shiftingByItself_ = false;
}

void CarController::AutomaticGearChoice() {
  const int top = TopGear();

  bool slipping = false;
  bool grounded = false;
  float wheelRPMSum = 0;
  for (const engine::Ref<Wheel>& wheel : DriveWheels) {
    const Wheel* w = wheel.Get();
    if (!w) continue;
    slipping = slipping || w->ForwardSlipNormalized > kUpshiftBlockSlip;
    grounded = grounded || w->IsGrounded();
    wheelRPMSum += w->RPM();
  }

  const int gear = CurrentGear();
  // Spinning or airborne drive wheels raise the revs without the car going faster, so they must
  // not trigger an upshift. One slipping wheel blocks it, and one grounded wheel is enough to
  // allow it.
  if (!slipping && grounded && engineRPM_ > Engine.RPMToNextGear && gear >= 0 && gear < top) {
    NextGear();
  } else if (gear >= 1 && (gear >= 2 || engineRPM_ + kNeutralBelowIdle <= MinRPM())) {
    // RPM in the lower gear, which must stay below the upshift point by more than the hysteresis.
    const float lowerRPM = engineRPM_ / GearRatio(gear) * GearRatio(gear - 1);
    // With ratios of 8 now and 12 below, 2000 RPM would become 3000. If the upshift point is 5000
    // and the difference 1000, 5000 > 4000 shifts down. The gap keeps the box from shifting
    // straight up again.
    if (Engine.RPMToNextGear > lowerRPM + Engine.RPMToPrevGearDiff) PrevGear();
  }

  // Neutral at a standstill, and reverse from neutral; these changes take no shift time.
  const int now = CurrentGear();
  if (now == 0) {
    // In neutral the pedals are not swapped, so this is the brake/reverse pedal. It wins over the
    // accelerator when both are pressed.
    if (currentBrake_ > 0) {
      SetCurrentGear(-1);
    } else if (currentAcceleration_ > 0) {
      SetCurrentGear(1);
    }
  } else if (now > 0 || wheelRPMSum < 0) {
    if (VehicleDirection() != 0) return;
    if (IsZero(currentAcceleration_)) SetCurrentGear(0);
  } else if (IsZero(currentAcceleration_)) {
    // In reverse the accelerator acts as the brake, so pressing it alone leaves the drive pedal at
    // zero and leads here. The next step reads the pedals unswapped and can pick first gear.
    SetCurrentGear(0);
  }
}

void CarController::FixedUpdateBrakeLogic() {
  absIsActive_ = false;
  if (InHandBrake()) {
    for (const engine::Ref<Wheel>& wheel : Wheels) {
      if (Wheel* w = wheel.Get()) w->SetHandBrake(true);  // the foot brake is ignored
    }
  } else if (currentAcceleration_ > 0 && currentBrake_ > 0 && CurrentSpeed() < kLaunchHoldSpeed) {
    // Launch: the driven wheels spin up while the others hold the car.
    for (const engine::Ref<Wheel>& wheel : Wheels) {
      if (Wheel* w = wheel.Get()) w->SetBrakeTorque(w->DriveWheel ? 0.0f : currentBrake_);
    }
  } else if (Steer.ABS > 0 && currentBrake_ > 0) {
    // A stronger ABS lets go earlier: strength 0.5 releases above a slip of 2.2, strength 1 above
    // 1.6. Each wheel is judged alone and gets its brake back in the first step its slip is no
    // longer above the threshold.
    const float threshold = kAbsBase - kAbsPerStrength * Steer.ABS;
    for (const engine::Ref<Wheel>& wheel : Wheels) {
      Wheel* w = wheel.Get();
      if (!w) continue;
      if (w->ForwardSlipNormalized > threshold) {
        w->SetBrakeTorque(0);
        absIsActive_ = true;
      } else {
        w->SetBrakeTorque(currentBrake_);
      }
    }
  } else {
    for (const engine::Ref<Wheel>& wheel : Wheels) {
      // Runs with the pedal up too, which sets the brake torque back to zero.
      if (Wheel* w = wheel.Get()) w->SetBrakeTorque(currentBrake_);
    }
  }
}

void CarController::FixedUpdateSteering() {
  const float dt = engine::Time::FixedDeltaTime();
  const float va = VelocityAngle();
  const float h = HorizontalControl();
  const float maxAngle = Steer.MaxSteerAngle;
  const float speed = CurrentSpeed();
  const bool forwards = VehicleDirection() == 1;

  const bool driftHelp = std::fabs(va) > kDriftHelpMinAngle &&
                         std::fabs(va) < Steer.MaxVelocityAngleForHelp && speed > Steer.MinSpeedForHelp &&
                         CurrentGear() > 0;
  float counterSteer = 0;
  if (driftHelp) {
    // The first entries of Wheels stand for the steering wheels.
    const size_t count = std::min(SteeringWheels.size(), Wheels.size());
    bool grounded = false;
    for (size_t i = 0; i < count; ++i) {
      if (const Wheel* w = Wheels[i].Get(); w && w->IsGrounded()) grounded = true;
    }
    if (grounded) HelpAngularVelocity();
    // Steers towards the direction of travel. A slide of 20 degrees at intensity 0.5 asks for 10
    // degrees, to which the driver's input is added below.
    counterSteer = MathExtentions::Clamp(va * Steer.HelpDriftIntensity, -maxAngle, maxAngle);
  } else if (speed < Steer.MinSpeedForHelp && currentAcceleration_ > 0 && currentBrake_ > 0) {
    // Both pedals at a crawl: spin on the spot.
    if (engine::RigidBody* rb = RB()) {
      engine::Vector3 w = rb->AngularVelocity();
      w.y += dt * Steer.HandBrakeAngularHelpCurve.Evaluate(std::fabs(w.y)) * h * kSpinHelpScale;
      rb->SetAngularVelocity(w);
    }
  }

  // Follows a change in slide angle at once, outside the rate limit below. With a maximum of 30
  // degrees, a change of 9 degrees turns the wheels by 3.
  const float turn = forwards ? (va - PrevVelocityAngle()) * (maxAngle / 90) : 0.0f;
  const float limit = Steer.EnableSteerLimit && forwards ? Steer.SteerLimitCurve.Evaluate(speed) : 1.0f;
  const float target = MathExtentions::Clamp(counterSteer + limit * h * maxAngle, -maxAngle, maxAngle);

  const float c = CurrentSteerAngle;
  const float p = PrevSteerAngle;
  // True when the last move carried the angle past the velocity angle and further off, or when it
  // did not move at all. The two curves let steering out of the slide and back into line run at
  // different speeds.
  const bool awayFromVelocity = driftHelp && (p == c || (p > c && c <= va) || (p < c && c >= va));
  const engine::AnimationCurve& rateCurve =
      awayFromVelocity ? Steer.SteerChangeSpeedFromVelocity : Steer.SteerChangeSpeedToVelocity;
  const float rate = rateCurve.Evaluate(std::fabs(va - c));

  // Saved before the new angle is written, since the next step compares the two to see which way
  // the steering moved.
  PrevSteerAngle = c;
  // The speed-dependent limit narrows the target and slows the movement towards it as well.
  const float moved = engine::Mathf::MoveTowards(c, target, limit * rate * dt);
  CurrentSteerAngle = MathExtentions::Clamp(turn + moved, -maxAngle, maxAngle);
  for (const engine::Ref<Wheel>& wheel : SteeringWheels) {
    if (Wheel* w = wheel.Get()) w->SetSteerAngle(CurrentSteerAngle);
  }
}

void CarController::HelpAngularVelocity() {
  engine::RigidBody* rb = RB();
  if (!rb) return;
  const float dt = engine::Time::FixedDeltaTime();
  const float va = VelocityAngle();
  const float h = HorizontalControl();
  engine::Vector3 angular = rb->AngularVelocity();
  float y = angular.y;

  const float fullHelpSpeed = Steer.MaxSpeedForMaxAngularHelp;
  const float strength = fullHelpSpeed > 0 ? MathExtentions::Clamp(CurrentSpeed() / fullHelpSpeed) : 1.0f;
  const float k = h * strength * dt;
  float added = 0;
  // Help is given when the steering input and the slide angle share a sign, or either is zero. The
  // curve is read at the yaw rate, positive when the yaw deepens the slide, and fades in until the
  // angle reaches 60 degrees.
  if (h * va >= 0 && std::fabs(va) < kDriftResistanceMaxAngle) {
    added = k * Steer.DriftResistanceCurve.Evaluate(va < 0 ? y : -y) *
            MathExtentions::Clamp(std::fabs(va) / kDriftResistanceFullAngle);
  }
  // Reads the curve on its negative side, while the spin on the spot in FixedUpdateSteering reads
  // the positive side. Changing one half leaves the other behaviour alone.
  if (InHandBrake()) added += k * Steer.HandBrakeAngularHelpCurve.Evaluate(-std::fabs(y));

  const float limitAngle = Steer.DriftLimitAngle;
  if (limitAngle > 0 && y * -va > 0 && !Wheels.empty()) {
    // Only yaw that turns the car further into the slide is damped.
    int grounded = 0;
    for (const engine::Ref<Wheel>& wheel : Wheels) {
      if (const Wheel* w = wheel.Get(); w && w->IsGrounded()) ++grounded;
    }
    const float share = static_cast<float>(grounded) / static_cast<float>(Wheels.size());
    // Yaw is left whole up to half the limit angle and fully damped from the limit on. With a
    // limit of 40 degrees, a slide of 30 keeps (30 - 40) / (20 - 40) = 0.5 as the goal.
    const float keep = MathExtentions::Clamp((std::fabs(va) - limitAngle) / (0.5f * limitAngle - limitAngle));
    // Weighted by the share of wheels on the ground, so a car in the air keeps its yaw. With all
    // wheels down, a 0.02 s step closes a fifth of the way to the goal.
    y = Approach(y, y * keep, share * kDriftLimitRate, dt);
  }
  // The driver's help is added after the damping, so the limit does not reduce it in the same
  // step.
  angular.y = added + y;
  rb->SetAngularVelocity(angular);
}

void CarController::UpdateSteerWheel() {
  engine::SceneObject* wheel = SteerWheel.Get();
  if (!wheel) return;
  const float share = Steer.MaxSteerAngle != 0 ? CurrentSteerAngle / Steer.MaxSteerAngle : 0.0f;
  wheel->SetLocalRotation(engine::Quaternion::AngleAxis(SteerWheelStartXAngle, engine::Vector3::Right()) *
                          engine::Quaternion::AngleAxis(share * SteerWheelMaxAngle, engine::Vector3::Back()));
}

// --- engine start and stop, gears -----------------------------------------------------------------

bool CarController::StartTaskRunning() const {
  return StartEngineCoroutine && GetRuntime().Tasks().IsRunning(StartEngineCoroutine);
}

void CarController::StartEngine() {
  // A second request during a start is ignored; two tasks would both write the RPM.
  if (StartTaskRunning()) return;
  StartEngineCoroutine = StartTask(StartEngineTask());
}

engine::Task CarController::StartEngineTask() {
  ActionExtentions::SafeInvoke(OnStartEngineAction, StartEngineDellay);
  float timer = 0;
  engineRPM_ = 0;
  co_await engine::NextFrame{};
  while (true) {
    timer += engine::Time::DeltaTime();
    const float f = StartEngineDellay > 0 ? MathExtentions::Clamp(timer / StartEngineDellay) : 0.0f;
    // The square makes the revs climb slowly at first: halfway through the delay they are at a
    // quarter of idle. With no delay the loop ends on its first pass and the line after it sets
    // idle.
    engineRPM_ = MinRPM() * std::min(f * f, 1.0f);
    if (!(timer < StartEngineDellay)) break;
    co_await engine::NextFrame{};
  }
  engineRPM_ = MinRPM();
  bool catches = true;
  if (const DamageableObject* part = EngineDamageableObject.Get()) {
    // Health is the chance that the engine catches, so at 0.3 about three starts in ten succeed.
    // After a failure the next physics step sets the RPM to zero, and a pedal past half tries
    // again.
    catches = part->HealthPercent() >= engine::Random::Simulation().Value();
  }
  engineIsOn_ = catches;
  StartEngineCoroutine = {};
}

void CarController::EnterInCar() {
  if (playerSeat_) playerSeat_->EnterInCar(*this);
}

void CarController::ExitFromCar() {
  if (playerSeat_) playerSeat_->ExitFromCar();
}

void CarController::StopEngine() {
  engineIsOn_ = false;
  // Turbo and pedal values are cleared by the next physics step, which also starts the engine
  // again if the accelerator is past half.
  engineRPM_ = 0;
  ActionExtentions::SafeInvoke(OnStopEngineAction);
}

void CarController::PlayBackfireWithProbability() { PlayBackfireWithProbability(Engine.ProbabilityBackfire); }

void CarController::PlayBackfireWithProbability(float probability) {
  if (engine::Random::Simulation().Value() <= probability) ActionExtentions::SafeInvoke(BackFireAction);
}

void CarController::NextGear() {
  // A request during a gear change is dropped, not queued.
  if (InChangeGear()) return;
  if (CurrentGear() >= TopGear()) return;
  SetCurrentGear(CurrentGear() + 1);
  // The new gear already counts from here on; the timer just holds the torque at zero and blocks
  // further shifts.
  ChangeGearTimer = Gearbox.ChangeUpGearTime;
  if (!shiftingByItself_) ManualShiftHoldTimer = kManualShiftHoldTime;
  PlayBackfireWithProbability();
}

void CarController::PrevGear() {
  if (InChangeGear()) return;
  if (CurrentGear() < 0) return;
  SetCurrentGear(CurrentGear() - 1);  // from neutral into reverse, even without a reverse gear
  ChangeGearTimer = Gearbox.ChangeDownGearTime;
  if (!shiftingByItself_) ManualShiftHoldTimer = kManualShiftHoldTime;
}

void CarController::ResetVehicle() {
  VehicleController::ResetVehicle();
  // Holds for a running engine; if it is off, the next physics step puts the RPM back to zero.
  engineRPM_ = MinRPM();
  SetCurrentGear(0);
  ManualShiftHoldTimer = 0;
}

// --- trailer hitch --------------------------------------------------------------------------------

void CarController::OnTriggerEnter(engine::Collider& other) {
  if (!TrailerConnectorMask.Contains(other.Owner().Layer())) return;
  engine::RigidBody* body = other.AttachedRigidbody();
  if (!body) return;
  canConnectTrailer_ = true;
  // The trailer component is looked up on the object that carries the rigid body, which need not
  // be the collider's own.
  nearestTrailer_ = body->Owner().GetComponent<TrailerController>();
}

void CarController::OnTriggerExit(engine::Collider& other) {
  // While towing, the coupling stays what it was, wherever the trigger is.
  if (connectedTrailer_.Get()) return;
  if (!TrailerConnectorMask.Contains(other.Owner().Layer())) return;
  nearestTrailer_ = {};
  canConnectTrailer_ = false;
}

void CarController::TryConnectDisconnectTrailer() {
  TrailerController* connected = connectedTrailer_.Get();
  TrailerController* nearest = nearestTrailer_.Get();
  if (!connected && !nearest) return;
  if (connected) {
    // The local pointer outlives the cleared reference, so the log can still name the trailer. The
    // nearest trailer stays remembered, so the next call can couple it again.
    connected->ConnectVehicle(nullptr);
    connectedTrailer_ = {};
    engine::log::Info("[{}] uncoupled {}", Owner().Name(), connected->Owner().Name());
  } else {
    connectedTrailer_ = nearest;
    nearest->ConnectVehicle(this);
    engine::log::Info("[{}] coupled {}", Owner().Name(), nearest->Owner().Name());
  }
  // Raised after both sides are updated, so listeners can read the new state from the car.
  ActionExtentions::SafeInvoke(OnConnectTrailer);
}

void CarController::CheckConnectedTrailer() {
  // An empty id means nothing is coupled; an id that no longer resolves means the trailer was
  // destroyed.
  if (connectedTrailer_.Id().IsNone() || connectedTrailer_.Get()) return;
  // Destroyed while coupled: the car drives on alone and the camera frames it alone again.
  engine::log::Error("[{}] the coupled trailer is gone: towing nothing", Owner().Name());
  connectedTrailer_ = {};
  // Leaving the trigger is ignored while towing, so the remembered trailer has to be cleared here
  // by hand.
  nearestTrailer_ = {};
  canConnectTrailer_ = false;
  ActionExtentions::SafeInvoke(OnConnectTrailer);
}

}  // namespace Zavrin
