#pragma once
#include <string>

#include "effects/CarLighting.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Vector2.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"
#include "game/InitializePlayer.h"
#include "vehicles/ICarControl.h"

namespace Zavrin {

// The player's driving input: keys, gamepad (through the named axes), mouse and touches become the
// six driving values of the bound car, the one-shot commands (gears, lights, trailer, reset, repair,
// view, leaving the car) and the camera-look input the player camera reads.
class CarControllerInput : public InitializePlayer, public ICarControl {
 public:
  float HorizontalChangeSpeed = 10;  // steering units per second: full lock in 0.1 s
  // Desktop: the camera counts as turned by hand only while the left mouse button is held.
  bool RotateCameraWithMousePressed = false;
  // False: the fixed keys below; true: the named axes and buttons of the input map.
  bool UseBindingsFromInputManager = false;

  // Fixed-key scheme.
  std::string HorizontalAxis = "Horizontal";
  std::string VerticalAxis = "Vertical";  // throttle positive, brake/reverse negative
  // The pedal axes (AccelerationAxis, BrakeReverseAxis) are read beside it: one axis cannot hold
  // both pedals at once, and the gamepad's triggers feed them.
  engine::KeyCode PichUpKey = engine::KeyCode::Keypad8;
  engine::KeyCode PichDownKey = engine::KeyCode::Keypad2;
  engine::KeyCode NextGearKey = engine::KeyCode::LeftShift;
  engine::KeyCode PrevGearKey = engine::KeyCode::RightShift;
  engine::KeyCode SwitchLightsKey = engine::KeyCode::L;
  engine::KeyCode SwitchLeftTurnLightsKey = engine::KeyCode::Q;
  engine::KeyCode SwitchRightTurnLightsKey = engine::KeyCode::E;
  engine::KeyCode SwitchAlarmKey = engine::KeyCode::X;
  engine::KeyCode ConnectTrailerKey = engine::KeyCode::T;
  engine::KeyCode ResetCarKey = engine::KeyCode::R;
  engine::KeyCode RestoreCarKey = engine::KeyCode::F2;
  engine::KeyCode ChangeViewKey = engine::KeyCode::C;
  engine::KeyCode HandBrakeKey = engine::KeyCode::Space;
  engine::KeyCode BoostKey = engine::KeyCode::LeftAlt;
  engine::KeyCode EnterExitKey = engine::KeyCode::F;
  engine::KeyCode SwitchGearboxKey = engine::KeyCode::G;  // manual or automatic gears

  // Named-axis scheme.
  std::string SteerAxis = "Steer";
  std::string AccelerationAxis = "Acceleration";
  std::string BrakeReverseAxis = "BrakeReverse";
  std::string PitchAxis = "Pitch";
  std::string NextGearButton = "NextGear";
  std::string PrevGearButton = "PrevGear";
  std::string SwitchLightsButton = "SwitchLights";
  std::string SwitchLeftTurnLightsButton = "SwitchLeftTurnLights";
  std::string SwitchRightTurnLightsButton = "SwitchRightTurnLights";
  std::string SwitchAlarmButton = "SwitchAlarm";
  std::string ConnectTrailerButton = "ConnectTrailer";
  std::string ResetCarButton = "ResetCar";
  std::string RestoreCarButton = "RestoreCar";
  std::string ChangeViewButton = "ChangeView";
  std::string HandBrakeButton = "HandBrake";
  std::string BoostButton = "Boost";
  std::string EnterExitButton = "EnterExit";
  std::string SwitchGearboxButton = "SwitchGearbox";
  std::string DpadX = "DpadX";  // gamepad cross
  std::string DpadY = "DpadY";
  // Desktop camera look.
  std::string MouseX = "Mouse X";
  std::string MouseY = "Mouse Y";

  // The driving values the bound car reads every physics step.
  float Horizontal() const override { return horizontal_; }
  float Acceleration() const override { return acceleration_; }
  float BrakeReverse() const override { return brakeReverse_; }
  float Pitch() const override { return pitch_; }
  bool HandBrake() const override { return handBrake_; }
  bool Boost() const override { return boost_; }
  // Camera look of this frame: mouse axes on a desktop, the rotating finger's pixels on a phone.
  engine::Vector2 ViewDelta() const { return viewDelta_; }
  bool ManualCameraRotation() const { return manualCameraRotation_; }

  engine::Event<> OnChangeViewAction;  // the change-view command
  engine::Event<> OnDestroyAction;

  // The steering value slews towards this.
  float TargetHorizontal = 0;
  int TouchCount = 0;                            // touches seen last frame (phone)
  engine::Touch Touch;                           // the touch being examined
  int RotateTouchId = -1;                        // finger turning the camera, -1 for none
  engine::Ref<Zavrin::CarLighting> CarLighting;  // the bound car's lamps, none when it has none
  bool IsFirstPlayer = false;
  struct DpadValue {
    int x = 0;
    int y = 0;
  };
  DpadValue PrevDpadValue;  // the cross last frame
  // The cross was pushed that way this frame (edges only).
  bool DpadUpDown = false;
  bool DpadDownDown = false;
  bool DpadLeftDown = false;
  bool DpadRightDown = false;

  // Written by the on-screen controls.
  void SetAcceleration(float value) { acceleration_ = value; }
  void SetBrakeReverse(float value) { brakeReverse_ = value; }
  void SetSteer(float value) { TargetHorizontal = value; }
  void SetPitch(float value) { pitch_ = value; }
  void SetHandBrake(bool value) { handBrake_ = value; }
  void SetBoost(bool value) { boost_ = value; }
  void SetViewDelta(engine::Vector2 value) { viewDelta_ = value; }

  // Commands of the keys, buttons and the mobile panel. Each does nothing without its target.
  void NextGear();
  void PrevGear();
  void SwitchLights();
  void SwitchLeftTurnSignal();
  void SwitchRightTurnSignal();
  void SwitchAlarm();
  void ConnectTrailer();
  void ResetCar();
  void RestoreCar();
  void ChangeView();
  void TryExitFromCar();
  // Flips the player's choice between manual and automatic gears, stores it and applies it to the
  // bound car.
  void SwitchGearbox();

  // The player's choice of gears in the preference store: 1 manual, anything else automatic.
  static constexpr const char* kManualGearboxPreference = "ManualGearbox";
  static bool ManualGearboxChosen();
  // The first component on the car's object that drives a car, or null.
  static engine::Component* FirstCarControlOn(const CarController& car);

  bool Initialize(VehicleController* vehicle) override;
  void Uninitialize() override;
  void PerFrame() override;
  void OnDestroy() override;

  // Whether a UI element lies under the screen point (false without an event system).
  bool IsPointerOverUIObject(engine::Vector2 point) const;

  static void Describe(engine::TypeBuilder<CarControllerInput>& t);

 private:
  uint64_t boundFrame_ = ~uint64_t{0};  // the frame Initialize bound the car in
  void UpdateCameraLook();
  void UpdateTouches();
  void UpdateKeys();
  void UpdateDpad();

  float horizontal_ = 0;
  float acceleration_ = 0;
  float brakeReverse_ = 0;
  float pitch_ = 0;
  bool handBrake_ = false;
  bool boost_ = false;
  engine::Vector2 viewDelta_;
  bool manualCameraRotation_ = false;
};

}  // namespace Zavrin
