#pragma once
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "ui/BaseControls.h"
#include "ui/ButtonCustom.h"

namespace Zavrin::UI {

// Pedal buttons and tilt steering: the phone's roll past a dead zone steers, full lock at MaxAngle,
// with the car's drift angle added back so a sliding car is caught. The player may take the phone's
// present angle as level (remembered), for holding it tilted.
class AccelerometerControls : public BaseControls {
 public:
  static constexpr const char* kRestTiltPreference = "AccelerometerRestTilt";

  float DeadZone = 5;                  // degrees
  float MaxAngle = 45;                 // degrees past the dead zone for full lock
  float AccelerometerLerpSpeed = 500;  // 1/s
  engine::Ref<ButtonCustom> AccelerationBtn;
  engine::Ref<ButtonCustom> BrakeReverseBtn;
  engine::Ref<ButtonCustom> HandBrakeBtn;
  engine::Ref<ButtonCustom> BoostBtn;
  engine::Ref<engine::Button> CalibrateBtn;  // optional: takes the present tilt as level

  float HorizontalAxis = 0;  // the smoothed steering output
  CarController* Car() const { return UserInput() ? UserInput()->Car() : nullptr; }

  // The tilt (x of the accelerometer, in g) that counts as level.
  float RestTilt() const;
  void Calibrate();

  void Init(CarControllerInput* userInput) override;
  void PerFrame() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnApplicationFocus(bool focused) override;

  static void Describe(engine::TypeBuilder<AccelerometerControls>& t) {
    t.Field("DeadZone", &AccelerometerControls::DeadZone)
        .Field("MaxAngle", &AccelerometerControls::MaxAngle)
        .Field("AccelerometerLerpSpeed", &AccelerometerControls::AccelerometerLerpSpeed)
        .Field("AccelerationBtn", &AccelerometerControls::AccelerationBtn)
        .Field("BrakeReverseBtn", &AccelerometerControls::BrakeReverseBtn)
        .Field("HandBrakeBtn", &AccelerometerControls::HandBrakeBtn)
        .Field("BoostBtn", &AccelerometerControls::BoostBtn)
        .Field("CalibrateBtn", &AccelerometerControls::CalibrateBtn);
  }
};

}  // namespace Zavrin::UI
