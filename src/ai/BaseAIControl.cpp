/*
 * Turns a target point and target speed into steering and pedal values that the car reads from
 * this driver. StartBase binds the car and takes over the configuration, or parks the driver for
 * good reason logged. The helpers then write the shared control fields, while CheckStuck and
 * ReversePhase pass a stuck car between driving, backing off and a reset, sharing one timer.
 */
#include "ai/BaseAIControl.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "foundation/B.h"
#include "foundation/GameSettings.h"

namespace Zavrin {

void BaseAIControl::SetVertical(float v) {
  acceleration_ = std::max(v, 0.0f);
  brakeReverse_ = std::max(-v, 0.0f);
}

void BaseAIControl::BindCar() {
  car_ = GetComponent<CarController>();
  if (CarController* car = car_.Get()) car->SetCarControl(this);
  const GameSettings* settings = B::GameSettings();
  const int layer = settings ? static_cast<int>(settings->LayerForAiDetection) : 0;
  // Wraps any layer number into 0..31, negatives included: -1 becomes 31 and 33 becomes 1.
  aiDetectionMask_ = engine::LayerMask::Of(((layer % 32) + 32) % 32);
}

bool BaseAIControl::StartBase() {
  BindCar();
  if (!car_) {
    StandStill("has no CarController to drive");
    return false;
  }
  const BaseAIConfigAsset* asset = AIConfigAsset.Get();
  if (!asset) {
    StandStill("AIConfigAsset is Null");
    return false;
  }
  BaseAIConfig = asset->AIConfig;
  return true;
}

void BaseAIControl::OnStart() { StartBase(); }

// Leaves the handbrake and boost as they are; StandStill sets those itself.
void BaseAIControl::ReleaseControls() {
  horizontal_ = 0;
  acceleration_ = 0;
  brakeReverse_ = 0;
}

void BaseAIControl::StandStill(const char* reason) {
  engine::log::Error("[{}] {}", Owner().Name(), reason);
  ReleaseControls();
  handBrake_ = true;
  boost_ = false;
  // The car keeps reading this driver, now parked, instead of coasting with nobody at the wheel.
  if (CarController* car = car_.Get()) car->SetCarControl(this);
  SetEnabled(false);
}

void BaseAIControl::OnTriggerEnter(engine::Collider& other) {
  AITrigger* trigger = other.Owner().GetComponent<AITrigger>();
  // Entering the active trigger again does not roll for boost a second time.
  if (trigger && trigger != activeTrigger_.Get()) SetActiveTrigger(trigger);
}

void BaseAIControl::OnTriggerExit(engine::Collider& other) {
  const AITrigger* active = activeTrigger_.Get();
  // With overlapping triggers the latest entered is active, so leaving the earlier one changes
  // nothing.
  if (active && &other.Owner() == &active->Owner()) SetActiveTrigger(nullptr);
}

void BaseAIControl::SetActiveTrigger(AITrigger* trigger) {
  // A boost granted by the old trigger ends before the new one rolls, so it does not carry over.
  if (const AITrigger* active = activeTrigger_.Get(); active && boost_ && active->BoostProbability > 0) {
    boost_ = false;
  }
  activeTrigger_ = trigger;
  if (trigger && trigger->BoostProbability > 0 &&
      engine::Random::Simulation().Value() < trigger->BoostProbability) {
    boost_ = true;
  }
}

// Signed angle in degrees from the car's forward axis, height ignored: local x 3, z 3 gives 45,
// and x -3 gives -45. A point on the car itself gives 0 instead of dividing by zero.
float BaseAIControl::LookAngle(const engine::Vector3& point) const {
  engine::Vector3 local = Owner().InverseTransformPoint(point);
  local.y = 0;
  const float length = local.Magnitude();
  float angle = 0;
  if (length >= 1e-15f) {
    // Rounding could push the quotient just past 1, where acos returns NaN.
    const float cosine = std::clamp(local.z / length, -1.0f, 1.0f);
    angle = std::acos(cosine) * engine::Mathf::Rad2Deg;
  }
  return local.x < 0 ? -angle : angle;
}

float BaseAIControl::SpeedFromLookAngle(float lookAngle, float top) const {
  const float a = std::fabs(lookAngle);
  const float factor = LookAngleSppedFactor();
  const float f = std::min(std::fabs(1 - a / factor), 1.0f);
  const float speed = MinSpeed() + f * (top - MinSpeed());
  // The upper bound is raised to MinSpeed if MaxSpeed is lower, because std::clamp needs ordered
  // bounds.
  return std::clamp(speed, MinSpeed(), std::max(MinSpeed(), MaxSpeed()));
}

void BaseAIControl::SetPedalsForSpeed(float targetSpeed) {
  const float speed = car_ ? car_->CurrentSpeed() : 0.0f;
  // At a standstill the quotient is infinite: full throttle.
  const float c = speed > 0 ? std::clamp(targetSpeed / speed - 1, -1.0f, 1.0f) : 1.0f;
  acceleration_ = std::max(c, 0.0f);
  brakeReverse_ = std::max(-c, 0.0f);
}

void BaseAIControl::SteerTowards(const engine::Vector3& point) {
  const float maxSteer = car_ ? car_->Steer.MaxSteerAngle : 0.0f;
  const float angle = LookAngle(point);
  // An angle of 10 with a 40 degree limit and multiplier 2 steers 0.5. Without a limit it steers
  // fully towards the point's side.
  horizontal_ = maxSteer > 0 ? std::clamp(angle / maxSteer * SetSteerAngleMultiplayer(), -1.0f, 1.0f)
                             : (angle > 0 ? 1.0f : (angle < 0 ? -1.0f : 0.0f));
}

void BaseAIControl::CheckStuck(float reversePedal) {
  const float speed = car_ ? car_->CurrentSpeed() : 0.0f;
  // Slow, barely changing speed while still asking for throttle. PrevSpeed is only read here, so
  // the caller has to keep it current.
  const bool stuck = speed < 10 && std::fabs(speed - PrevSpeed) < 1 && Vertical() > 0.1f;
  if (!stuck) {
    ReverseTimer = 0;
    return;
  }
  if (ReverseTimer < ReverseWaitTime()) {
    ReverseTimer += engine::Time::FixedDeltaTime();
    return;
  }
  if (engine::Time::GameTime() - LastReverseTime > BetweenReverseTimeForReset()) {
    // The timer counted waiting time until now; ReversePhase reuses it for reversing time and
    // needs it at zero.
    ReverseTimer = 0;
    acceleration_ = 0;
    brakeReverse_ = reversePedal;
    // Backing up with mirrored steering keeps the nose turning the same way.
    horizontal_ = -horizontal_;
    Reverse = true;
  } else {
    // Stuck again soon after backing off: put the car back on its wheels instead.
    ReleaseControls();
    ResetStuckCar();
    ReverseTimer = 0;
  }
}

void BaseAIControl::ResetStuckCar() {
  if (CarController* car = car_.Get()) car->ResetVehicle();
}

void BaseAIControl::ReversePhase() {
  if (ReverseTimer < ReverseTime()) {
    ReverseTimer += engine::Time::FixedDeltaTime();
    return;
  }
  // Stamped when reversing ends, so the window in CheckStuck excludes the reversing itself.
  LastReverseTime = engine::Time::GameTime();
  ReverseTimer = 0;
  Reverse = false;
}

}  // namespace Zavrin
