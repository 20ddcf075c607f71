// The player's car input: steering slew, the fixed-key and named-axis schemes, the gamepad cross,
// camera look from the mouse and from touches, the commands, and taking and giving back the car.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../game/PlayerRig.h"
#include "ai/PursuitAIControl.h"
#include "ai/RaceAIControl.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputMap.h"
#include "engine/platform/Application.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "foundation/InputHelper.h"
#include "game/PlayerController.h"
#include "player/CarControllerInput.h"
#include "support/EventWatcher.h"
#include "vehicles/CarController.h"

namespace {

using Zavrin::CarController;
using Zavrin::CarControllerInput;

class CarInput : public test::PlayerRig {
 protected:
  CarInput() {
    car = AddCar("car");
    control = ctx.Add<CarControllerInput>("input");
    control->Initialize(car);
  }
  // Keys of the steering and vertical axes react at once, the vertical gamepad axis has no dead
  // zone: a frame's keys or stick are that frame's value.
  void UseInstantAxes() {
    engine::LoadResult<engine::InputMap> map = engine::InputMap::Parse(R"({"axes": [
      {"name": "Horizontal", "negative": ["A"], "positive": ["D"], "gravity": 1000, "sensitivity": 1000, "snap": true},
      {"name": "Vertical", "gamepadAxis": "LeftY", "dead": 0},
      {"name": "Acceleration", "gamepadAxis": "RightTrigger", "dead": 0},
      {"name": "BrakeReverse", "gamepadAxis": "LeftTrigger", "dead": 0},
      {"name": "Mouse X", "mouseAxis": "X"},
      {"name": "Mouse Y", "mouseAxis": "Y"}]})");
    ASSERT_TRUE(map.Ok()) << map.Error();
    input.SetMap(std::move(map.Value()));
  }

  CarController* car = nullptr;
  CarControllerInput* control = nullptr;
};

TEST_F(CarInput, NewComponentHasTheDesignerDefaults) {
  const CarControllerInput fresh;
  EXPECT_FLOAT_EQ(fresh.HorizontalChangeSpeed, 10);
  EXPECT_FALSE(fresh.RotateCameraWithMousePressed);
  EXPECT_FALSE(fresh.UseBindingsFromInputManager);
  EXPECT_EQ(fresh.PichUpKey, engine::KeyCode::Keypad8);
  EXPECT_EQ(fresh.PichDownKey, engine::KeyCode::Keypad2);
  EXPECT_EQ(fresh.NextGearKey, engine::KeyCode::LeftShift);
  EXPECT_EQ(fresh.PrevGearKey, engine::KeyCode::RightShift);
  EXPECT_EQ(fresh.SwitchLeftTurnLightsKey, engine::KeyCode::Q);
  EXPECT_EQ(fresh.SwitchRightTurnLightsKey, engine::KeyCode::E);
  EXPECT_EQ(fresh.SwitchAlarmKey, engine::KeyCode::X);
  EXPECT_EQ(fresh.RestoreCarKey, engine::KeyCode::F2);
  EXPECT_EQ(fresh.ChangeViewKey, engine::KeyCode::C);
  EXPECT_EQ(fresh.BoostKey, engine::KeyCode::LeftAlt);
  EXPECT_EQ(fresh.EnterExitKey, engine::KeyCode::F);
  EXPECT_EQ(fresh.MouseX, "Mouse X");
  EXPECT_EQ(fresh.DpadY, "DpadY");
  EXPECT_EQ(fresh.RotateTouchId, -1);
  // Every axis and button name the component asks for is in the shipped map.
  engine::InputSystem shipped(engine::InputMap::Load(ZAVRIN_SOURCE_DIR "/assets/input.json"));
  ctx.log.Clear();
  for (const std::string* name : {&fresh.HorizontalAxis,
                                  &fresh.VerticalAxis,
                                  &fresh.SteerAxis,
                                  &fresh.AccelerationAxis,
                                  &fresh.BrakeReverseAxis,
                                  &fresh.PitchAxis,
                                  &fresh.NextGearButton,
                                  &fresh.PrevGearButton,
                                  &fresh.SwitchLightsButton,
                                  &fresh.SwitchLeftTurnLightsButton,
                                  &fresh.SwitchRightTurnLightsButton,
                                  &fresh.SwitchAlarmButton,
                                  &fresh.ConnectTrailerButton,
                                  &fresh.ResetCarButton,
                                  &fresh.RestoreCarButton,
                                  &fresh.ChangeViewButton,
                                  &fresh.HandBrakeButton,
                                  &fresh.BoostButton,
                                  &fresh.EnterExitButton,
                                  &fresh.DpadX,
                                  &fresh.DpadY,
                                  &fresh.MouseX,
                                  &fresh.MouseY}) {
    shipped.Axis(*name);
    EXPECT_FALSE(ctx.log.Contains(*name)) << *name << " is not in assets/input.json";
  }
}

TEST_F(CarInput, SteeringSlewsTowardsItsTargetWithoutOvershoot) {
  UseInstantAxes();
  struct Row {
    double dt;
    int frames;  // after the frame in which the key went down and set the target
    float expected;
  };
  const std::vector<Row> rows = {
      {0.02, 4, 0.8f},  // 0.2 per frame
      {0.02, 5, 1.0f},  // full lock after 0.1 s, exactly
      {0.03, 3, 0.9f},  // 0.3 per frame
      {0.03, 4, 1.0f},  // the last step is cut short: no overshoot
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "dt " << row.dt << ", " << row.frames << " frames");
    Key(SDL_SCANCODE_A, false);
    control->SetSteer(0);
    Frame(1.0);  // back to the centre
    ASSERT_FLOAT_EQ(control->Horizontal(), 0);
    Key(SDL_SCANCODE_D, true);
    Frame(row.dt);
    EXPECT_FLOAT_EQ(control->TargetHorizontal, 1);
    for (int i = 0; i < row.frames; ++i) Frame(row.dt);
    EXPECT_FLOAT_EQ(control->Horizontal(), row.expected);
    EXPECT_LE(control->Horizontal(), 1.0f);
    Key(SDL_SCANCODE_D, false);
  }
  // Full right to full left takes 0.2 s.
  Key(SDL_SCANCODE_D, true);
  Frame(1.0);
  Frame(1.0);
  ASSERT_EQ(control->Horizontal(), 1.0f);
  Key(SDL_SCANCODE_D, false);
  Key(SDL_SCANCODE_A, true);
  Frame(0.02);  // the target turns to -1
  for (int i = 0; i < 9; ++i) Frame(0.02);
  EXPECT_NEAR(control->Horizontal(), -0.8f, 1e-5f);
  Frame(0.02);  // 0.2 s: there, give or take the rounding of ten float steps
  EXPECT_NEAR(control->Horizontal(), -1.0f, 1e-6f);
  EXPECT_GE(control->Horizontal(), -1.0f);
  Frame(0.02);
  EXPECT_EQ(control->Horizontal(), -1.0f);
}

TEST_F(CarInput, FixedKeySchemeSplitsTheVerticalAxisIntoThrottleAndBrake) {
  UseInstantAxes();
  struct Row {
    float stick;
    float acceleration;
    float brakeReverse;
  };
  const std::vector<Row> rows = {
      {-0.5f, 0, 0.5f},  // pulled back halfway: half brake
      {0.8f, 0.8f, 0},   // pushed: throttle only
      {-1, 0, 1},        // fully back
      {0, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.stick);
    Script("{\"frame\": 1, \"gamepads\": [\"Pad\"], \"axes\": {\"LeftY\": " + std::to_string(row.stick) +
           "}}");
    Frame();
    EXPECT_FLOAT_EQ(control->Acceleration(), row.acceleration);
    EXPECT_FLOAT_EQ(control->BrakeReverse(), row.brakeReverse);
  }
}

// One vertical axis cannot hold both pedals, and the triggers are not on it: the pedal axes are read
// beside it, so both pedals at once and the triggers reach the car in the scheme the game ships.
TEST_F(CarInput, FixedKeySchemeTakesBothPedalsAndTheTriggers) {
  struct Row {
    const char* what;
    std::vector<SDL_Scancode> keys;
    std::string script;  // gamepad axes of the frames, empty for none
    float acceleration;
    float brakeReverse;
  };
  // The shipped map: keys move at 3 per second, the triggers have a dead zone of 0.05.
  const std::vector<Row> rows = {
      {"W and S held", {SDL_SCANCODE_W, SDL_SCANCODE_S}, "", 1, 1},
      {"up and down arrows", {SDL_SCANCODE_UP, SDL_SCANCODE_DOWN}, "", 1, 1},
      {"W alone", {SDL_SCANCODE_W}, "", 1, 0},
      {"right trigger", {}, R"("RightTrigger": 0.8)", (0.8f - 0.05f) / 0.95f, 0},
      {"left trigger", {}, R"("LeftTrigger": 1)", 0, 1},
      {"both triggers",
       {},
       R"("RightTrigger": 0.5, "LeftTrigger": 0.6)",
       (0.5f - 0.05f) / 0.95f,
       (0.6f - 0.05f) / 0.95f},
      {"stick back, right trigger", {}, R"("LeftY": -1, "RightTrigger": 1)", 1, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    if (!row.script.empty()) {
      std::string frames;
      for (int f = 1; f <= 30; ++f) {
        frames += (f > 1 ? "\n" : "") + std::string("{\"frame\": ") + std::to_string(f) +
                  R"(, "gamepads": ["Pad"], "axes": {)" + row.script + "}}";
      }
      Script(frames);
    }
    for (SDL_Scancode k : row.keys) Key(k, true);
    for (int f = 0; f < 30; ++f) Frame();  // 0.6 s: the key axes are full
    EXPECT_NEAR(control->Acceleration(), row.acceleration, 1e-5f);
    EXPECT_NEAR(control->BrakeReverse(), row.brakeReverse, 1e-5f);
    for (SDL_Scancode k : row.keys) Key(k, false);
    for (int f = 0; f < 40; ++f) Frame();  // released, the script played out
    ASSERT_EQ(control->Acceleration(), 0);
    ASSERT_EQ(control->BrakeReverse(), 0);
  }
  EXPECT_EQ(ctx.log.ErrorCount(), 0);
}

TEST_F(CarInput, FixedKeySchemeHeldKeys) {
  struct Row {
    std::vector<SDL_Scancode> held;
    float pitch;
    bool handBrake;
    bool boost;
  };
  const std::vector<Row> rows = {
      {{SDL_SCANCODE_KP_8}, 1, false, false},
      {{SDL_SCANCODE_KP_2}, -1, false, false},
      {{SDL_SCANCODE_KP_8, SDL_SCANCODE_KP_2}, 1, false, false},  // up wins
      {{SDL_SCANCODE_SPACE}, 0, true, false},
      {{SDL_SCANCODE_LALT}, 0, false, true},
      {{}, 0, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "row " << (&row - rows.data()));
    for (SDL_Scancode k : row.held) Key(k, true);
    Frame();
    EXPECT_EQ(control->Pitch(), row.pitch);
    EXPECT_EQ(control->HandBrake(), row.handBrake);
    EXPECT_EQ(control->Boost(), row.boost);
    for (SDL_Scancode k : row.held) Key(k, false);
    Frame();
  }
}

TEST_F(CarInput, CommandsFireOnceOnTheFrameTheirKeyOrButtonGoesDown) {
  struct Row {
    bool namedAxes;
    SDL_Scancode key;
    const char* command;
  };
  const std::vector<Row> rows = {
      {false, SDL_SCANCODE_LSHIFT, "next gear"},
      {false, SDL_SCANCODE_RSHIFT, "prev gear"},
      {false, SDL_SCANCODE_C, "view"},
      {false, SDL_SCANCODE_R, "reset"},
      {false, SDL_SCANCODE_F2, "restore"},
      {true, SDL_SCANCODE_E, "next gear"},
      {true, SDL_SCANCODE_Q, "prev gear"},
      {true, SDL_SCANCODE_V, "view"},
      {true, SDL_SCANCODE_R, "reset"},
      {true, SDL_SCANCODE_BACKSPACE, "restore"},
      {false, SDL_SCANCODE_V, ""},  // the named button's key does nothing in the fixed scheme
      {true, SDL_SCANCODE_C, ""},   // and the fixed key nothing in the named one
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "row " << (&row - rows.data()));
    control->UseBindingsFromInputManager = row.namedAxes;
    car->ChangeGearTimer = 0;
    car->SetCurrentGear(0);
    ctx.log.Clear();
    test::EventWatcher<int> gears(car->OnChangeGearAction);
    test::EventWatcher<> views(control->OnChangeViewAction);
    test::EventWatcher<> resets(car->AfterResetVehicleAction);
    Key(row.key, true);
    for (int i = 0; i < 3; ++i) Frame();  // held: still one command
    Key(row.key, false);
    Frame();
    const std::string command = row.command;
    ASSERT_EQ(gears.Count(), command == "next gear" || command == "prev gear" ? 1u : 0u);
    if (command == "next gear") {
      EXPECT_EQ(std::get<0>(gears.Last()), 1);
    }
    if (command == "prev gear") {
      EXPECT_EQ(std::get<0>(gears.Last()), -1);
    }
    EXPECT_EQ(views.Count(), command == "view" ? 1u : 0u);
    EXPECT_EQ(resets.Count(), command == "reset" ? 1u : 0u);
    // Repair goes to the damage controller, which this car lacks.
    EXPECT_EQ(ctx.log.Count("VehicleDamageController component not found"), command == "restore" ? 1 : 0);
  }
}

TEST_F(CarInput, NamedAxisSchemeTakesTheAxesAsTheyAre) {
  control->UseBindingsFromInputManager = true;
  Script(
      R"({"frame": 1, "gamepads": ["Pad"], "axes": {"LeftTrigger": 1, "RightTrigger": 1}, "keyDown": ["GamepadA", "GamepadX"]})");
  Frame();
  EXPECT_FLOAT_EQ(control->Acceleration(), 1);
  EXPECT_FLOAT_EQ(control->BrakeReverse(), 1);  // both pedals at once are passed on
  EXPECT_TRUE(control->HandBrake());
  EXPECT_TRUE(control->Boost());
}

TEST_F(CarInput, NamedAxisSchemeSteersPitchesAndLeavesTheCarByItsOwnNames) {
  // The fixed scheme's axes sit on the other stick, so reading them instead shows.
  engine::LoadResult<engine::InputMap> map = engine::InputMap::Parse(R"({"axes": [
      {"name": "Steer", "gamepadAxis": "LeftX", "dead": 0},
      {"name": "Pitch", "gamepadAxis": "LeftY", "dead": 0},
      {"name": "Horizontal", "gamepadAxis": "RightX", "dead": 0},
      {"name": "Vertical", "gamepadAxis": "RightY", "dead": 0}],
    "buttons": [{"name": "EnterExit", "keys": ["GamepadB"]}]})");
  ASSERT_TRUE(map.Ok()) << map.Error();
  input.SetMap(std::move(map.Value()));
  // Leaving the car needs the player controller above the input.
  AddPlayerTemplate("Player");
  Zavrin::PlayerController* player = Zavrin::PlayerController::GetOrCreatePlayerController();
  ASSERT_NE(player, nullptr);
  auto* pad = player->Owner().GetComponentInChildren<CarControllerInput>(true);
  pad->UseBindingsFromInputManager = true;
  player->EnterInCar(car);
  test::EventWatcher<CarController*> exits(player->OnExitAction);

  Script(
      R"({"frame": 1, "gamepads": ["Pad"], "axes": {"LeftX": -0.6, "LeftY": 0.35, "RightX": 0.9, "RightY": -0.7}})");
  Frame();
  EXPECT_FLOAT_EQ(pad->TargetHorizontal, -0.6f);
  EXPECT_FLOAT_EQ(pad->Pitch(), 0.35f);  // a stick gives any share, not just the keys' 1 or -1
  EXPECT_EQ(exits.Count(), 0u);

  Script(R"({"frame": 1, "gamepads": ["Pad"], "keyDown": ["GamepadB"]})");
  Frame();
  EXPECT_EQ(exits.Count(), 1u);
}

TEST_F(CarInput, GamepadCrossFiresOncePerPush) {
  control->UseBindingsFromInputManager = true;
  struct Row {
    std::vector<SDL_Scancode> down, up;  // keypad keys feed the cross axes at once
    bool dUp, dDown, dLeft, dRight;
  };
  const std::vector<Row> rows = {
      {{SDL_SCANCODE_KP_6}, {}, false, false, false, true},                    // pushed right
      {{}, {}, false, false, false, false},                                    // held
      {{}, {}, false, false, false, false},                                    // still held
      {{SDL_SCANCODE_KP_4}, {SDL_SCANCODE_KP_6}, false, false, false, false},  // rolled to the left
      {{}, {SDL_SCANCODE_KP_4}, false, false, false, false},                   // back to the centre
      {{SDL_SCANCODE_KP_4}, {}, false, false, true, false},                    // left again
      {{SDL_SCANCODE_KP_8}, {}, true, false, false, false},                    // up, left still held
      {{SDL_SCANCODE_KP_2}, {SDL_SCANCODE_KP_8}, false, false, false, false},  // up to down
      {{}, {SDL_SCANCODE_KP_2, SDL_SCANCODE_KP_4}, false, false, false, false},
      {{SDL_SCANCODE_KP_2}, {}, false, true, false, false},  // down from the centre
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "row " << (&row - rows.data()));
    for (SDL_Scancode k : row.up) Key(k, false);
    for (SDL_Scancode k : row.down) Key(k, true);
    Frame();
    EXPECT_EQ(control->DpadUpDown, row.dUp);
    EXPECT_EQ(control->DpadDownDown, row.dDown);
    EXPECT_EQ(control->DpadLeftDown, row.dLeft);
    EXPECT_EQ(control->DpadRightDown, row.dRight);
  }
}

TEST_F(CarInput, DesktopCameraLookFromTheMouse) {
  UseInstantAxes();
  struct Row {
    bool withButton;  // RotateCameraWithMousePressed
    bool held;        // left mouse button
    int dx, dy;       // pixels in the first frame; SDL's y grows downwards
    bool manualFirst, manualSecond;
  };
  const std::vector<Row> rows = {
      {false, false, 2, -2, false, true},  // (0.2, 0.2): 0.08 > 0.05, seen in the next frame
      {false, false, 2, 0, false, false},  // 0.04: too small
      {true, false, 5, 5, false, false},   // moving alone does not count
      {true, true, 0, 0, true, true},      // the held button does, at once
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "row " << (&row - rows.data()));
    control->RotateCameraWithMousePressed = row.withButton;
    Frame();
    if (row.held) MouseButton(true);
    MouseMotion(row.dx, row.dy);
    Frame();
    EXPECT_FLOAT_EQ(control->ViewDelta().x, 0.1f * row.dx);
    EXPECT_FLOAT_EQ(control->ViewDelta().y, -0.1f * row.dy);
    EXPECT_EQ(control->ManualCameraRotation(), row.manualFirst);
    Frame();
    EXPECT_EQ(control->ManualCameraRotation(), row.manualSecond);
    if (row.held) MouseButton(false);
    Frame();
  }
}

// A phone: a canvas with one button at the bottom right (650..750, 50..150 pixels).
class CarInputMobile : public CarInput {
 protected:
  CarInputMobile() {
    engine::Application::SetMobilePlatform(true);
    engine::Application::SetScreenSize(800, 600);
    engine::SceneObject* root = ctx.Create("Canvas");
    root->AddComponent<engine::RectTransform>();
    root->AddComponent<engine::Canvas>()->referenceResolution = {800.0f, 600.0f};
    ctx.Add<engine::EventSystem>("EventSystem");
    engine::SceneObject* button = ctx.Create("Throttle", root);
    button->AddComponent<engine::RectTransform>()->SetAnchored({0, 0}, {0.5f, 0.5f}, {700, 100}, {100, 100});
    button->AddComponent<engine::Image>();
  }
  ~CarInputMobile() override { engine::Application::SetScreenSize(0, 0); }

  struct Step {
    const char* touches;  // the script's touch changes of the frame
    int rotateTouchId;
    bool manual;
  };
  void Run(const std::vector<Step>& steps) {
    std::string script;
    for (size_t i = 0; i < steps.size(); ++i)
      script += "{\"frame\": " + std::to_string(i + 1) + ", \"touches\": " + steps[i].touches + "}\n";
    Script(script);
    for (const Step& s : steps) {
      SCOPED_TRACE(s.touches);
      Frame();
      EXPECT_EQ(control->RotateTouchId, s.rotateTouchId);
      EXPECT_EQ(control->ManualCameraRotation(), s.manual);
    }
  }
};

TEST_F(CarInputMobile, FingerOnEmptyScreenTurnsTheCamera) {
  Run({
      {R"([{"id": 0, "pos": [200, 300]}])", 0, true},
      {R"([{"id": 0, "pos": [210, 305]}])", 0, true},
  });
  EXPECT_EQ(control->ViewDelta(), (engine::Vector2{10, 5}));
}

TEST_F(CarInputMobile, FingerOnAButtonDoesNotTurnTheCamera) {
  Run({
      {R"([{"id": 0, "pos": [700, 100]}])", 0, false},  // remembered, but not rotating
      {R"([{"id": 0, "pos": [705, 100]}])", 0, false},
  });
}

TEST_F(CarInputMobile, AnotherFingerOnEmptyScreenTakesOverWhenTheRotatingOneLifts) {
  Run({
      {R"([{"id": 0, "pos": [200, 300]}])", 0, true},
      {R"([{"id": 1, "pos": [400, 300]}])", 0, true},  // a second finger does not steal it
      {R"([{"id": 0, "up": true}])", 0, true},
      {R"([{"id": 1, "pos": [420, 290]}])", 1, true},  // the first one is gone: the second rotates
      {R"([{"id": 1, "pos": [430, 280]}])", 1, true},
  });
  EXPECT_EQ(control->ViewDelta(), (engine::Vector2{10, -10}));
}

TEST_F(CarInputMobile, RestingFingerOnAButtonLosesRotationWhenTheRotatingOneLifts) {
  Run({
      {R"([{"id": 0, "pos": [700, 100]}])", 0, false},
      {R"([{"id": 1, "pos": [200, 300]}])", 1, true},
      {R"([{"id": 1, "up": true}])", 1, true},
      {"[]", -1, false},
  });
}

TEST_F(CarInputMobile, OnScreenControlsOwnTheValuesWhileTheScreenIsTouched) {
  Script(R"({"frame": 1, "touches": [{"id": 0, "pos": [700, 100]}]}
{"frame": 3, "touches": [{"id": 0, "up": true}]}
{"frame": 6, "end": true})");
  Frame();
  control->SetAcceleration(1);
  control->SetSteer(0.5f);
  Frame();
  EXPECT_EQ(control->Acceleration(), 1);
  EXPECT_EQ(control->TargetHorizontal, 0.5f);
  for (int i = 0; i < 3; ++i) Frame();  // lifted, then gone
  EXPECT_EQ(engine::Input::TouchCount(), 0);
  EXPECT_EQ(control->Acceleration(), 0);
  EXPECT_EQ(control->TargetHorizontal, 0);
}

TEST_F(CarInput, TakesTheCarAndGivesItBack) {
  EXPECT_EQ(car->CarControl(), control);
  EXPECT_TRUE(control->IsFirstPlayer);
  control->Uninitialize();
  EXPECT_EQ(car->CarControl(), nullptr);
  EXPECT_FALSE(control->Owner().ActiveSelf());

  // A driver that took over meanwhile keeps the car.
  control->Initialize(car);
  auto* other = car->Owner().AddComponent<test::ScriptedCarControl>();
  car->SetCarControl(other);
  control->Uninitialize();
  EXPECT_EQ(car->CarControl(), other);

  // Rebinding hands the first car back before taking the second.
  car->SetCarControl(nullptr);
  control->Initialize(car);
  CarController* second = AddCar("second", {10, 0, 0});
  control->Initialize(second);
  EXPECT_EQ(car->CarControl(), nullptr);
  EXPECT_EQ(second->CarControl(), control);

  // A vehicle that is not a car binds without any control to take.
  auto plain = test::CreateWheeledVehicle(ctx, {20, 0, 0});
  EXPECT_TRUE(control->Initialize(plain.vehicle));
  EXPECT_EQ(control->Car(), nullptr);
  EXPECT_EQ(second->CarControl(), nullptr);
}

// A car whose first driving component follows a path keeps its computer driver when the player's
// input binds to it (the camera and dashboard just follow); any other first source gives way.
TEST_F(CarInput, APathFollowingDriverKeepsItsCar) {
  struct Case {
    const char* what;
    bool driverFirst;    // the computer driver comes before a hand-set source on the car
    bool pathFollowing;  // race driver (follows a path) or pursuer (does not)
    bool inputTakesOver;
  } cases[] = {
      {"race driver first", true, true, false},
      {"pursuer first", true, false, true},
      {"another source before the race driver", false, true, true},
  };
  float x = 30;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CarController* other = AddCar(c.what, {x += 10, 0, 0});
    engine::Component* first = nullptr;
    if (!c.driverFirst) first = other->Owner().AddComponent<test::ScriptedCarControl>();
    Zavrin::BaseAIControl* driver =
        c.pathFollowing
            ? static_cast<Zavrin::BaseAIControl*>(other->Owner().AddComponent<Zavrin::RaceAIControl>())
            : other->Owner().AddComponent<Zavrin::PursuitAIControl>();
    other->SetCarControl(driver);
    control->Initialize(other);
    EXPECT_EQ(other->CarControl(), c.inputTakesOver ? static_cast<Zavrin::ICarControl*>(control)
                                                    : static_cast<Zavrin::ICarControl*>(driver));
    control->Uninitialize();
    EXPECT_EQ(other->CarControl(), c.inputTakesOver ? nullptr : static_cast<Zavrin::ICarControl*>(driver));
    (void)first;
  }
}

// The player's choice of gears lives in the preference store, reaches the car the input drives and
// leaves with it; the gearbox key flips and stores it.
TEST_F(CarInput, ManualGearboxIsThePlayersStoredChoice) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("zavrin-gearbox-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".json");
  std::filesystem::remove(path);
  {
    engine::PreferenceStore prefs(path.string());
    engine::PreferenceStore::SetCurrent(&prefs);
    control->Uninitialize();
    control->Initialize(car);
    EXPECT_FALSE(car->PlayerManualGearbox) << "automatic until the player chooses";

    prefs.SetInt("ManualGearbox", 1);
    control->Initialize(car);
    EXPECT_TRUE(car->PlayerManualGearbox);
    EXPECT_FALSE(car->AutomaticShifting());
    CarController* second = AddCar("second", {10, 0, 0});
    control->Initialize(second);
    EXPECT_FALSE(car->PlayerManualGearbox) << "the car left behind has its own gearbox again";
    EXPECT_TRUE(second->PlayerManualGearbox);

    Tap(SDL_SCANCODE_G);  // back to automatic, stored
    EXPECT_FALSE(second->PlayerManualGearbox);
    EXPECT_EQ(prefs.GetInt("ManualGearbox", -1), 0);
    control->UseBindingsFromInputManager = true;
    Tap(SDL_SCANCODE_G);  // the named button of the shipped map
    EXPECT_TRUE(second->PlayerManualGearbox);
    EXPECT_EQ(prefs.GetInt("ManualGearbox", -1), 1);
    engine::PreferenceStore::SetCurrent(nullptr);
  }
  {
    engine::PreferenceStore reopened(path.string());  // the next session starts with it
    EXPECT_EQ(reopened.GetInt("ManualGearbox", -1), 1);
  }
  std::filesystem::remove(path);
  control->Initialize(car);  // no store: automatic
  EXPECT_FALSE(car->PlayerManualGearbox);
  EXPECT_EQ(ctx.log.ErrorCount(), 0);
}

TEST_F(CarInput, CommandsWithoutABoundVehicleDoNothing) {
  control->Uninitialize();
  ctx.log.Clear();
  control->NextGear();
  control->PrevGear();
  control->ConnectTrailer();
  control->ResetCar();
  control->RestoreCar();
  control->SwitchLights();
  control->SwitchLeftTurnSignal();
  control->SwitchRightTurnSignal();
  control->SwitchAlarm();
  control->TryExitFromCar();
  EXPECT_EQ(car->CurrentGear(), 0);
  EXPECT_EQ(ctx.log.ErrorCount(), 0);
}

TEST_F(CarInput, DestroyingRaisesOnDestroyAction) {
  int destroyed = 0;  // the component and its list go with the object: no watcher to unsubscribe
  control->OnDestroyAction.Add([&] { ++destroyed; });
  ctx.runtime.Destroy(&control->Owner());
  Frame();
  EXPECT_EQ(destroyed, 1);
}

}  // namespace
