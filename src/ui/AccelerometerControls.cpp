/*
 * Turns the device's tilt into a steering value and passes it to the player's input each frame,
 * while the pedals go through the shared button bindings. The stored rest tilt is subtracted from
 * the reading, then come dead zone, scaling, drift help and smoothing. Enabling and disabling the
 * component switches the sensor with it.
 */
#include "ui/AccelerometerControls.h"

#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/platform/PreferenceStore.h"
#include "foundation/InputHelper.h"
#include "vehicles/CarController.h"

namespace Zavrin::UI {

float AccelerometerControls::RestTilt() const {
  const engine::PreferenceStore* prefs = engine::PreferenceStore::Current();
  const float rest = prefs ? prefs->GetFloat(kRestTiltPreference, 0) : 0.0f;
  return std::isfinite(rest) ? rest : 0.0f;
}

void AccelerometerControls::Calibrate() {
  const float x = InputHelper::GetAccelerometerData().x;
  // A broken reading leaves the stored level as it was.
  if (!std::isfinite(x)) return;
  if (engine::PreferenceStore* prefs = engine::PreferenceStore::Current())
    prefs->SetFloat(kRestTiltPreference, engine::Mathf::Clamp(x, -1.0f, 1.0f));
}

void AccelerometerControls::Init(CarControllerInput* userInput) {
  BaseControls::Init(userInput);
  BindPedals(AccelerationBtn.Get(), BrakeReverseBtn.Get(), HandBrakeBtn.Get(), BoostBtn.Get());
  if (CalibrateBtn) CalibrateBtn->onClick.Add([this] { Calibrate(); });
}

void AccelerometerControls::PerFrame() {
  float a = (InputHelper::GetAccelerometerData().x - RestTilt()) * 90;
  // A sensor that reports garbage steers straight rather than poisoning the steering for good.
  if (!std::isfinite(a)) a = 0;
  float b = 0;
  if (a > DeadZone || a < -DeadZone) {
    // Moving towards zero removes the dead zone without a jump at its edge. With the defaults, a
    // reading 0.5 above rest gives 45, then 40 after the dead zone, then 40 / 45 * 90 = 80, a
    // target of about 0.89.
    a = engine::Mathf::MoveTowards(a, 0, DeadZone);
    b = engine::Mathf::Clamp(a / MaxAngle, -1.0f, 1.0f) * 90;
  }
  if (const CarController* car = Car()) {
    // Counter-steer help while driving forwards at speed.
    if (!car->InHandBrake() && car->CurrentSpeed() > 1 && std::fabs(car->VelocityAngle()) < 90)
      b += car->VelocityAngle();
  }
  const float target = engine::Mathf::Clamp(b, -90.0f, 90.0f) / 90;
  // The clamp keeps a long frame from overshooting the target. At the default speed of 500, any
  // frame of 2 ms or more lands on it directly.
  HorizontalAxis +=
      (target - HorizontalAxis) * engine::Mathf::Clamp01(engine::Time::DeltaTime() * AccelerometerLerpSpeed);
  if (UserInput()) UserInput()->TargetHorizontal = HorizontalAxis;
}

void AccelerometerControls::OnEnable() { InputHelper::EnableAccelerometer(); }

void AccelerometerControls::OnDisable() { InputHelper::DisableAccelerometer(); }

void AccelerometerControls::OnApplicationFocus(bool focused) {
  // Without the activity test, returning to the app would turn the sensor on for a hidden scheme.
  if (focused && Owner().ActiveInHierarchy()) InputHelper::EnableAccelerometer();
}

}  // namespace Zavrin::UI
