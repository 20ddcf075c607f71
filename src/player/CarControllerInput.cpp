/*
 * Turns keys, named axes, mouse motion and touches into the driving values a car reads through
 * ICarControl, and into one-shot commands passed on to the car, its lighting, the player or the
 * game. Initialize makes this component the control of the bound car, and Uninitialize gives the
 * car back. In between, PerFrame moves the steering, then refreshes the camera look, then reads
 * the keys. The commands share Car(), Vehicle() and CarLighting, and do nothing when the one they
 * need is null. On a mobile platform a touch stops the key pass before it writes driving values,
 * so the values set by the on-screen controls stand.
 */
#include "player/CarControllerInput.h"

#include <cmath>
#include <vector>

#include "ai/PositioningAIControl.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiWorld.h"
#include "foundation/ActionExtentions.h"
#include "foundation/GameSettings.h"
#include "game/GameController.h"
#include "game/PlayerController.h"

namespace Zavrin {

using engine::Input;
using engine::KeyCode;

void CarControllerInput::Describe(engine::TypeBuilder<CarControllerInput>& t) {
  using C = CarControllerInput;
  // Only tuning and binding fields are registered. Driving values, touch tracking and d-pad edges
  // are left out because they are rewritten from input while the game runs.
  t.Field("HorizontalChangeSpeed", &C::HorizontalChangeSpeed)
      .Field("RotateCameraWithMousePressed", &C::RotateCameraWithMousePressed)
      .Field("UseBindingsFromInputManager", &C::UseBindingsFromInputManager)
      .Field("HorizontalAxis", &C::HorizontalAxis)
      .Field("VerticalAxis", &C::VerticalAxis)
      .Field("PichUpKey", &C::PichUpKey)
      .Field("PichDownKey", &C::PichDownKey)
      .Field("NextGearKey", &C::NextGearKey)
      .Field("PrevGearKey", &C::PrevGearKey)
      .Field("SwitchLightsKey", &C::SwitchLightsKey)
      .Field("SwitchLeftTurnLightsKey", &C::SwitchLeftTurnLightsKey)
      .Field("SwitchRightTurnLightsKey", &C::SwitchRightTurnLightsKey)
      .Field("SwitchAlarmKey", &C::SwitchAlarmKey)
      .Field("ConnectTrailerKey", &C::ConnectTrailerKey)
      .Field("ResetCarKey", &C::ResetCarKey)
      .Field("RestoreCarKey", &C::RestoreCarKey)
      .Field("ChangeViewKey", &C::ChangeViewKey)
      .Field("HandBrakeKey", &C::HandBrakeKey)
      .Field("BoostKey", &C::BoostKey)
      .Field("EnterExitKey", &C::EnterExitKey)
      .Field("SwitchGearboxKey", &C::SwitchGearboxKey)
      .Field("SteerAxis", &C::SteerAxis)
      .Field("AccelerationAxis", &C::AccelerationAxis)
      .Field("BrakeReverseAxis", &C::BrakeReverseAxis)
      .Field("PitchAxis", &C::PitchAxis)
      .Field("NextGearButton", &C::NextGearButton)
      .Field("PrevGearButton", &C::PrevGearButton)
      .Field("SwitchLightsButton", &C::SwitchLightsButton)
      .Field("SwitchLeftTurnLightsButton", &C::SwitchLeftTurnLightsButton)
      .Field("SwitchRightTurnLightsButton", &C::SwitchRightTurnLightsButton)
      .Field("SwitchAlarmButton", &C::SwitchAlarmButton)
      .Field("ConnectTrailerButton", &C::ConnectTrailerButton)
      .Field("ResetCarButton", &C::ResetCarButton)
      .Field("RestoreCarButton", &C::RestoreCarButton)
      .Field("ChangeViewButton", &C::ChangeViewButton)
      .Field("HandBrakeButton", &C::HandBrakeButton)
      .Field("BoostButton", &C::BoostButton)
      .Field("EnterExitButton", &C::EnterExitButton)
      .Field("SwitchGearboxButton", &C::SwitchGearboxButton)
      .Field("DpadX", &C::DpadX)
      .Field("DpadY", &C::DpadY)
      .Field("MouseX", &C::MouseX)
      .Field("MouseY", &C::MouseY);
}

// The base class binds first, because Car() is asked right after it. With a vehicle that is not a
// car, Car() gives null and no control is set, but ResetCar and RestoreCar still work since they
// go through Vehicle().
bool CarControllerInput::Initialize(VehicleController* vehicle) {
  InitializePlayer::Initialize(vehicle);
  IsFirstPlayer = true;
  boundFrame_ = engine::Time::FrameCount();
  if (CarController* car = Car()) {
    CarLighting = car->GetComponent<Zavrin::CarLighting>();
    // A car that follows a path on its own keeps its computer driver: the camera and the dashboard
    // follow it while it drives.
    if (!dynamic_cast<PositioningAIControl*>(FirstCarControlOn(*car))) {
      // The gearbox choice is applied together with the control, so a car left to its computer
      // driver does not get the player's setting here.
      car->SetCarControl(this);
      car->PlayerManualGearbox = ManualGearboxChosen();
    }
  }
  return IsInitialized();
}

// Walks the components in their order on the object and stops at the first that implements
// ICarControl. A PositioningAIControl standing behind another control is therefore not found. The
// result is a Component pointer so that the caller can test for the concrete type.
engine::Component* CarControllerInput::FirstCarControlOn(const CarController& car) {
  const engine::SceneObject& owner = car.Owner();
  for (size_t i = 0; i < owner.ComponentCount(); ++i) {
    engine::Component* c = owner.ComponentAt(i);
    if (dynamic_cast<ICarControl*>(c)) return c;
  }
  return nullptr;
}

// The car is released before the base class call at the end, since Car() is needed to reach it.
void CarControllerInput::Uninitialize() {
  if (CarController* car = Car()) {
    // A car left behind goes back to its own gearbox, for whoever drives it next.
    car->PlayerManualGearbox = false;
    // Hand the car back only when nothing else took it over meanwhile.
    if (car->CarControl() == this) car->SetCarControl(nullptr);
  }
  // Clearing the reference makes the light commands do nothing until the next binding.
  CarLighting = {};
  InitializePlayer::Uninitialize();
}

bool CarControllerInput::ManualGearboxChosen() {
  const engine::PreferenceStore* prefs = engine::PreferenceStore::Current();
  // A missing store or a missing entry reads as 0, which means automatic.
  return prefs && prefs->GetInt(kManualGearboxPreference, 0) == 1;
}

// The new choice is the opposite of the stored one, not of the car's flag: a stored 1 becomes 0,
// anything else becomes 1. It is stored even with no car bound, and Initialize then applies it to
// the next car the player drives.
void CarControllerInput::SwitchGearbox() {
  const bool manual = !ManualGearboxChosen();
  if (engine::PreferenceStore* prefs = engine::PreferenceStore::Current()) {
    prefs->SetInt(kManualGearboxPreference, manual ? 1 : 0);
  }
  if (CarController* car = Car()) car->PlayerManualGearbox = manual;
}

void CarControllerInput::OnDestroy() { ActionExtentions::SafeInvoke(OnDestroyAction); }

void CarControllerInput::NextGear() {
  if (CarController* car = Car()) car->NextGear();
}

void CarControllerInput::PrevGear() {
  if (CarController* car = Car()) car->PrevGear();
}

// The lights belong to the car's lighting component; a car without one has none to switch.
void CarControllerInput::SwitchLights() {
  if (Zavrin::CarLighting* lighting = CarLighting.Get()) lighting->SwitchMainLights();
}

void CarControllerInput::SwitchLeftTurnSignal() {
  if (Zavrin::CarLighting* lighting = CarLighting.Get()) lighting->TurnsEnable(TurnsStates::Left);
}

void CarControllerInput::SwitchRightTurnSignal() {
  if (Zavrin::CarLighting* lighting = CarLighting.Get()) lighting->TurnsEnable(TurnsStates::Right);
}

void CarControllerInput::SwitchAlarm() {
  if (Zavrin::CarLighting* lighting = CarLighting.Get()) lighting->TurnsEnable(TurnsStates::Alarm);
}

void CarControllerInput::ConnectTrailer() {
  if (CarController* car = Car()) car->TryConnectDisconnectTrailer();
}

void CarControllerInput::ResetCar() {
  if (VehicleController* vehicle = Vehicle()) vehicle->ResetVehicle();
}

void CarControllerInput::RestoreCar() {
  if (VehicleController* vehicle = Vehicle()) vehicle->RestoreVehicle();
}

void CarControllerInput::ChangeView() { ActionExtentions::SafeInvoke(OnChangeViewAction); }

void CarControllerInput::TryExitFromCar() {
  // The press that got the player in is still down this frame: it must not get them out again.
  if (boundFrame_ == engine::Time::FrameCount()) return;
  if (PlayerController* player = GetComponentInParent<PlayerController>(true)) player->ExitFromCar();
}

bool CarControllerInput::IsPointerOverUIObject(engine::Vector2 point) const {
  if (!engine::EventSystem::Current()) return false;
  // One graphic under the point is enough; which one it is does not matter.
  std::vector<engine::Graphic*> hits;
  engine::UiWorld::Get().RaycastAll(point, hits);
  return !hits.empty();
}

void CarControllerInput::PerFrame() {
  // Scaling by the frame time keeps the steering rate the same at any frame rate. With a speed of
  // 10 and a frame of 0.02 s the step is 0.2, so going from 0 to 1 takes five frames.
  const float step = engine::Time::DeltaTime() * HorizontalChangeSpeed;
  const float remaining = TargetHorizontal - horizontal_;
  // When the rest is no larger than one step the value lands on the target exactly; adding a full
  // step would overshoot and make the steering swing around it.
  if (std::fabs(remaining) <= step) {
    horizontal_ = TargetHorizontal;
  } else {
    horizontal_ += remaining > 0 ? step : -step;
  }
  UpdateCameraLook();
  // The keys come last, so a steering target read here starts to move the steering in the next
  // frame.
  UpdateKeys();
}

// The desktop test compares the squared length of the mouse motion with 0.05, which saves a square
// root. A motion of (0.2, 0.2) gives 0.08 and counts as turning by hand; (0.2, 0) gives 0.04 and
// does not.
void CarControllerInput::UpdateCameraLook() {
  if (!GameSettings::IsMobilePlatform()) {
    // The previous frame's motion decides, so the camera reacts to what was already seen.
    manualCameraRotation_ = RotateCameraWithMousePressed
                                ? Input::GetMouseButton(0)
                                : viewDelta_.x * viewDelta_.x + viewDelta_.y * viewDelta_.y > 0.05f;
    viewDelta_ = {Input::GetAxis(MouseX), Input::GetAxis(MouseY)};
    return;
  }
  UpdateTouches();
}

void CarControllerInput::UpdateTouches() {
  const int count = Input::TouchCount();
  // Which finger turns the camera is decided only when the number of touches changes. In the other
  // frames the chosen finger is just followed by its id.
  if (count != TouchCount) {
    // A new finger is considered only while none is turning the camera, so a second finger cannot
    // take the view from the first.
    if (count > TouchCount && !manualCameraRotation_) {
      RotateTouchId = -1;
      for (int i = 0; i < count; ++i) {
        const engine::Touch t = Input::GetTouch(i);
        if (t.phase == engine::TouchPhase::Began) {
          Touch = t;
          RotateTouchId = t.fingerId;
          break;
        }
      }
      // A finger that lands on a UI element does not mark the camera as turned by hand, so
      // pressing an on-screen control leaves that flag off.
      if (RotateTouchId >= 0 && !IsPointerOverUIObject(Touch.position)) manualCameraRotation_ = true;
    } else if (count < TouchCount && manualCameraRotation_) {
      // The count does not tell which finger lifted, so the choice is made afresh among those
      // left. If finger 0 on a button lifts while finger 1 turns the view, the list holds finger 1
      // alone, and it is chosen again if it is not over a UI element.
      manualCameraRotation_ = false;
      RotateTouchId = -1;
      for (int i = 0; i < count; ++i) {
        Touch = Input::GetTouch(i);
        if (!IsPointerOverUIObject(Touch.position)) {
          RotateTouchId = Touch.fingerId;
          manualCameraRotation_ = true;
          break;
        }
      }
    }
    TouchCount = count;
  }
  if (RotateTouchId < 0) return;
  // Looked up by finger id, not by list position: when an earlier finger lifts, the rotating one
  // moves down the list and must keep turning the camera.
  for (int i = 0; i < count; ++i) {
    const engine::Touch t = Input::GetTouch(i);
    if (t.fingerId == RotateTouchId) {
      viewDelta_ = t.deltaPosition;
      return;
    }
  }
  // The finger has left the list, so its id is dropped and later frames stop at the check above
  // until a new finger is chosen.
  RotateTouchId = -1;
}

namespace {
// A pedal axis read beside the vertical one: 0..1, whatever its bindings give.
float PedalAxis(const std::string& name) { return std::fmin(std::fmax(Input::GetAxis(name), 0.0f), 1.0f); }
}  // namespace

void CarControllerInput::UpdateKeys() {
  // These game-wide keys are read before the touch check and outside both binding schemes, so they
  // work in either scheme and on every platform.
  if (Zavrin::GameController* game = GameController()) {
    if (Input::GetKeyDown(KeyCode::F3)) game->RestartScene();
    if (Input::GetKeyDown(KeyCode::N) && !GameController::SplitScreen()) game->SetNextCar();
    if (Input::GetKeyDown(KeyCode::Equals)) game->ChangeTimeScale(0.1f);
    if (Input::GetKeyDown(KeyCode::Minus)) game->ChangeTimeScale(-0.1f);
  }

  // While the screen is touched the on-screen controls own the values.
  if (GameSettings::IsMobilePlatform() && (Input::TouchCount() > 0 || Input::GetMouseButton(0))) return;

  if (!UseBindingsFromInputManager) {
    TargetHorizontal = Input::GetAxis(HorizontalAxis);
    const float v = Input::GetAxis(VerticalAxis);
    // The vertical axis is split by sign and the stronger source wins. With v = 0.6 and the pedal
    // axis at 0.8 the throttle is 0.8; with v = -0.4 and both pedals at 0 the throttle is 0 and
    // the brake 0.4. Throttle and brake can both be above 0 when a pedal axis is pressed against
    // the vertical one.
    acceleration_ = std::fmax(std::fmin(std::fmax(v, 0.0f), 1.0f), PedalAxis(AccelerationAxis));
    brakeReverse_ = std::fmax(-std::fmin(std::fmax(v, -1.0f), 0.0f), PedalAxis(BrakeReverseAxis));
    boost_ = Input::GetKey(BoostKey);
    handBrake_ = Input::GetKey(HandBrakeKey);
    // The up key wins when both pitch keys are held.
    pitch_ = Input::GetKey(PichUpKey) ? 1.0f : Input::GetKey(PichDownKey) ? -1.0f : 0.0f;

    // Commands fire on the frame the key goes down, while the driving values above follow held
    // keys, so holding a gear key shifts one gear.
    if (Input::GetKeyDown(NextGearKey)) NextGear();
    if (Input::GetKeyDown(PrevGearKey)) PrevGear();
    if (Input::GetKeyDown(SwitchLightsKey)) SwitchLights();
    if (Input::GetKeyDown(SwitchLeftTurnLightsKey)) SwitchLeftTurnSignal();
    if (Input::GetKeyDown(SwitchRightTurnLightsKey)) SwitchRightTurnSignal();
    if (Input::GetKeyDown(SwitchAlarmKey)) SwitchAlarm();
    if (Input::GetKeyDown(ConnectTrailerKey)) ConnectTrailer();
    if (Input::GetKeyDown(ResetCarKey)) ResetCar();
    if (Input::GetKeyDown(RestoreCarKey)) RestoreCar();
    if (Input::GetKeyDown(ChangeViewKey)) ChangeView();
    if (Input::GetKeyDown(EnterExitKey)) TryExitFromCar();
    if (Input::GetKeyDown(SwitchGearboxKey)) SwitchGearbox();
    // Leaving here keeps the named-axis scheme below from overwriting the values just read.
    return;
  }

  // The d-pad edges must be fresh before the commands below test them.
  UpdateDpad();
  TargetHorizontal = Input::GetAxis(SteerAxis);
  // In this scheme the pedal values are passed on as the axes give them, without the clamping of
  // the fixed-key scheme.
  acceleration_ = Input::GetAxis(AccelerationAxis);
  brakeReverse_ = Input::GetAxis(BrakeReverseAxis);
  boost_ = Input::GetButton(BoostButton);
  handBrake_ = Input::GetButton(HandBrakeButton);
  pitch_ = Input::GetAxis(PitchAxis);

  if (Input::GetButtonDown(NextGearButton)) NextGear();
  if (Input::GetButtonDown(PrevGearButton)) PrevGear();
  if (Input::GetButtonDown(SwitchLightsButton)) SwitchLights();
  if (Input::GetButtonDown(SwitchLeftTurnLightsButton) || DpadLeftDown) SwitchLeftTurnSignal();
  if (Input::GetButtonDown(SwitchRightTurnLightsButton) || DpadRightDown) SwitchRightTurnSignal();
  if (Input::GetButtonDown(SwitchAlarmButton) || DpadDownDown) SwitchAlarm();
  if (Input::GetButtonDown(ConnectTrailerButton) || DpadUpDown) ConnectTrailer();
  if (Input::GetButtonDown(ResetCarButton)) ResetCar();
  if (Input::GetButtonDown(RestoreCarButton)) RestoreCar();
  if (Input::GetButtonDown(ChangeViewButton)) ChangeView();
  if (Input::GetButtonDown(EnterExitButton)) TryExitFromCar();
  if (Input::GetButtonDown(SwitchGearboxButton)) SwitchGearbox();
}

// The cast to int drops the fraction, so 0.9 reads as 0 and a direction counts once its axis
// reaches a full 1 or -1. A press is reported when the axis leaves 0: the readings 0, 1, 1 give
// one edge, on the second frame.
void CarControllerInput::UpdateDpad() {
  const int x = static_cast<int>(Input::GetAxis(DpadX));
  const int y = static_cast<int>(Input::GetAxis(DpadY));
  DpadUpDown = y > 0 && PrevDpadValue.y == 0;
  DpadDownDown = y < 0 && PrevDpadValue.y == 0;
  DpadRightDown = x > 0 && PrevDpadValue.x == 0;
  DpadLeftDown = x < 0 && PrevDpadValue.x == 0;
  // Stored last, because the edge tests above compare with the previous frame's value.
  PrevDpadValue = {x, y};
}

}  // namespace Zavrin
