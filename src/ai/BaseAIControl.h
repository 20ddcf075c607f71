#pragma once
#include "ai/AITrigger.h"
#include "ai/BaseAIConfig.h"
#include "ai/BaseAIConfigAsset.h"
#include "engine/core/Component.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Vector3.h"
#include "vehicles/CarController.h"
#include "vehicles/ICarControl.h"

namespace Zavrin {

// The base of every computer driver: it sits beside a CarController, installs itself as the car's
// CarControl at start, and holds the six values the car reads each physics step, the driver's
// configuration and the boost zone the car is in. The shared driving steps (speed from the look
// angle, pedals from a target speed, steering towards a point, getting unstuck) live here.
class BaseAIControl : public engine::Component, public ICarControl {
 public:
  engine::Ref<BaseAIConfigAsset> AIConfigAsset;  // a path-following driver falls back to its path's
  Zavrin::BaseAIConfig BaseAIConfig;             // the asset's record, taken at start

  float Acceleration() const override { return acceleration_; }
  float BrakeReverse() const override { return brakeReverse_; }
  float Horizontal() const override { return horizontal_; }
  float Pitch() const override { return pitch_; }
  bool HandBrake() const override { return handBrake_; }
  bool Boost() const override { return boost_; }
  void SetAcceleration(float v) { acceleration_ = v; }
  void SetBrakeReverse(float v) { brakeReverse_ = v; }
  void SetHorizontal(float v) { horizontal_ = v; }
  void SetPitch(float v) { pitch_ = v; }
  void SetHandBrake(bool v) { handBrake_ = v; }
  void SetBoost(bool v) { boost_ = v; }

  // The total pedal; writing splits a signed value into throttle (positive) and brake (negative).
  float Vertical() const { return acceleration_ + brakeReverse_; }
  void SetVertical(float v);

  CarController* Car() const { return car_.Get(); }
  engine::LayerMask AiDetectionMask() const { return aiDetectionMask_; }
  AITrigger* ActiveTrigger() const { return activeTrigger_.Get(); }

  float MaxSpeed() const { return BaseAIConfig.MaxSpeed; }
  float MinSpeed() const { return BaseAIConfig.MinSpeed; }
  float ReverseWaitTime() const { return BaseAIConfig.ReverseWaitTime; }
  float ReverseTime() const { return BaseAIConfig.ReverseTime; }
  float BetweenReverseTimeForReset() const { return BaseAIConfig.BetweenReverseTimeForReset; }
  float OffsetToTargetPoint() const { return BaseAIConfig.OffsetToTargetPoint; }
  float SpeedFactorToTargetPoint() const { return BaseAIConfig.SpeedFactorToTargetPoint; }
  float OffsetTurnPrediction() const { return BaseAIConfig.OffsetTurnPrediction; }
  float SpeedFactorToTurnPrediction() const { return BaseAIConfig.SpeedFactorToTurnPrediction; }
  float LookAngleSppedFactor() const { return BaseAIConfig.LookAngleSppedFactor; }
  float SetSteerAngleMultiplayer() const { return BaseAIConfig.SetSteerAngleMultiplayer; }

  // Stuck recovery state, the same for every kind of driver.
  bool Reverse = false;
  float ReverseTimer = 0;      // stuck time, then reverse time
  float PrevSpeed = 0;         // compared with the speed by the stuck test; nothing updates it
  double LastReverseTime = 0;  // game time the last reverse phase ended

  void OnStart() override;
  void PerPhysicsStep() override {}
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

  // Signed degrees from the driver's nose to a world point, seen from above; positive to the right
  // (straight ahead and straight behind count as positive).
  float LookAngle(const engine::Vector3& point) const;
  // Target speed for a look angle to the turn prediction: MinSpeed at LookAngleSppedFactor, `top`
  // straight ahead and again from twice the factor on.
  float SpeedFromLookAngle(float lookAngle, float top) const;
  // Throttle or brake towards a target speed.
  void SetPedalsForSpeed(float targetSpeed);
  void SteerTowards(const engine::Vector3& point);
  // Run after a forward step has set pedals and steering; `reversePedal` is what the reverse phase
  // presses.
  void CheckStuck(float reversePedal);
  void ReversePhase();
  // Stuck again soon after backing off: the car goes back on its wheels where it is.
  virtual void ResetStuckCar();

  // The debug-draw hook: lines through engine::Debug for what the driver aims at and what its rays
  // see. Called once a rendered frame while the drivers' debug view (AIDebugDraw) is on, never else.
  virtual void DrawDebug() const {}

  // The driver gives up: an error naming its object, the car left standing on its hand brake and the
  // component disabled, so the rest of the scene runs on.
  void StandStill(const char* reason);

  static void Describe(engine::TypeBuilder<BaseAIControl>& t) {
    t.Field("AIConfigAsset", &BaseAIControl::AIConfigAsset);
  }

 protected:
  // Binds to the car and takes the config; false (logged) when there is none.
  bool StartBase();
  // Takes the car on this object and becomes its driver.
  void BindCar();
  void ReleaseControls();

 private:
  void SetActiveTrigger(AITrigger* trigger);

  float acceleration_ = 0;
  float brakeReverse_ = 0;
  float horizontal_ = 0;
  float pitch_ = 0;
  bool handBrake_ = false;
  bool boost_ = false;
  engine::Ref<CarController> car_;
  engine::LayerMask aiDetectionMask_;
  engine::Ref<AITrigger> activeTrigger_;
};

}  // namespace Zavrin
