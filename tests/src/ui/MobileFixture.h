/*
 * Builds a playable phone screen in code so that a test can press, drag and release where a player
 * would. BuildPanel makes a car if the test has none, then a canvas whose panel holds three
 * control schemes, each on its own full-size layer. A test then passes Finger or FocusLost events
 * to the input system and calls Frames to let the game react to them. The constructor must run
 * first, because it sets the current preference store, the mobile flag and the screen size, which
 * are global to the process.
 */
#pragma once
// The phone's touch panel built in code on an 800x600 canvas (one canvas unit per pixel), driven by
// real input: SDL finger events or input scripts through the input system, the event system turning
// them into pointer events, the player's car input bound to a car. Preferences live in a scratch file.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "../game/PlayerRig.h"
#include "engine/physics/RigidBody.h"
#include "engine/platform/Application.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiWorld.h"
#include "ui/AccelerometerControls.h"
#include "ui/ButtonControls.h"
#include "ui/ButtonCustom.h"
#include "ui/MobileUI.h"
#include "ui/SteerWheelControls.h"
#include "ui/SteerWheelUI.h"

namespace test {

class MobileFixture : public PlayerRig {
 protected:
  // The test's name is part of the file name, so tests with different names do not share
  // preferences. current_test_info() is null outside a running test, so the fixture can only be
  // built by the test runner.
  MobileFixture()
      : prefsPath_(std::filesystem::temp_directory_path() /
                   ("zavrin-mobile-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                    "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json")) {
    // Clears what an aborted earlier run may have left, so each test starts with no stored
    // preferences. Removing a file that does not exist is not an error.
    std::filesystem::remove(prefsPath_);
    prefs = std::make_unique<engine::PreferenceStore>(prefsPath_.string());
    engine::PreferenceStore::SetCurrent(prefs.get());
    engine::Application::SetMobilePlatform(true);
    // This size, the canvas's referenceResolution and the divisors in Finger must stay equal, or
    // touches stop landing on the boxes.
    engine::UiWorld::SetScreenSize(800, 600);
  }
  ~MobileFixture() override {
    // The scene belongs to the base class and is torn down after this body, so the global pointer
    // is cleared before the store goes. The file is removed last, so nothing written while the
    // store closes is left on disk.
    engine::PreferenceStore::SetCurrent(nullptr);
    prefs.reset();
    std::filesystem::remove(prefsPath_);
    engine::UiWorld::SetScreenSize(0, 0);
  }

  // A car that keeps the velocity a test gives it (no gravity, no drag), with the input bound.
  void AddDrivenCar() {
    auto v = CreateWheeledVehicle<Zavrin::CarController>(ctx, {0, 5, 0}, engine::Quaternion::Identity(),
                                                         [](Zavrin::CarController& c) {
                                                           c.Gearbox.GearsRatio = {3, 2, 1};
                                                         });
    v.body->useGravity = false;
    v.body->drag = 0;
    body = v.body;
    // The downcast holds because the vehicle was created just above as a CarController; change
    // both together.
    car = static_cast<Zavrin::CarController*>(v.vehicle);
    userInput = ctx.Add<Zavrin::CarControllerInput>("input");
    userInput->Initialize(car);
  }

  // The anchor is the parent's lower left corner and the pivot the middle of the box, so centre is
  // measured from that corner. A 100x100 box at (700, 100) covers x 650 to 750 and y 50 to 150.
  engine::SceneObject* Box(const std::string& name, engine::SceneObject* parent, engine::Vector2 centre,
                           engine::Vector2 size) {
    engine::SceneObject* o = ctx.Create(name, parent);
    o->AddComponent<engine::RectTransform>()->SetAnchored({0, 0}, {0.5f, 0.5f}, centre, size);
    o->AddComponent<engine::Image>();
    return o;
  }
  Zavrin::ButtonCustom* Pad(const std::string& name, engine::SceneObject* parent, engine::Vector2 centre) {
    return Box(name, parent, centre, {100, 100})->AddComponent<Zavrin::ButtonCustom>();
  }
  // A layer fills its parent, so boxes placed in it use the same coordinates as boxes placed on
  // the panel.
  engine::SceneObject* Layer(const std::string& name, engine::SceneObject* parent) {
    engine::SceneObject* o = ctx.Create(name, parent);
    o->AddComponent<engine::RectTransform>()->Stretch();
    return o;
  }

  // Three schemes in cycling order: buttons, steering wheel, tilt. Pedals at the bottom right,
  // steering buttons side by side at the bottom left, the wheel centred at (150, 150).
  void BuildPanel() {
    // A test may call AddDrivenCar itself first; that car is then kept. Either way userInput is
    // set before the panel receives it.
    if (!car) AddDrivenCar();
    ctx.runtime.BeginConstruction();
    engine::SceneObject* root = ctx.Create("Touch UI");
    root->AddComponent<engine::RectTransform>();
    root->AddComponent<engine::Canvas>()->referenceResolution = {800, 600};
    ctx.Add<engine::EventSystem>("EventSystem");
    engine::SceneObject* panelObject = Layer("Panel", root);
    panel = panelObject->AddComponent<Zavrin::UI::MobileUI>();
    panel->UserInput = userInput;
    panel->CurrentControlText =
        Box("Caption", panelObject, {400, 580}, {200, 30})->AddComponent<engine::Text>();
    panel->SelectNextControl =
        Box("Switch", panelObject, {400, 500}, {80, 60})->AddComponent<engine::Button>();
    panel->ChangeViewBtn = Box("View", panelObject, {500, 500}, {80, 60})->AddComponent<engine::Button>();
    panel->ExitFromCar = Box("Exit", panelObject, {600, 500}, {80, 60})->AddComponent<engine::Button>();

    engine::SceneObject* b = Layer("Buttons", panelObject);
    buttons = b->AddComponent<Zavrin::UI::ButtonControls>();
    buttons->LeftSteerBtn = Pad("Left", b, {100, 100});
    buttons->RightSteerBtn = Pad("Right", b, {300, 100});  // a 100-unit gap between them
    buttons->AccelerationBtn = Pad("Throttle", b, {700, 100});
    buttons->BrakeReverseBtn = Pad("Brake", b, {580, 100});
    buttons->HandBrakeBtn = Pad("HandBrake", b, {700, 220});
    buttons->BoostBtn = Pad("Boost", b, {580, 220});

    engine::SceneObject* w = Layer("Steering wheel", panelObject);
    wheelControls = w->AddComponent<Zavrin::UI::SteerWheelControls>();
    wheel = Box("Wheel", w, {150, 150}, {200, 200})->AddComponent<Zavrin::UI::SteerWheelUI>();
    wheelControls->SteerWheelUI = wheel;
    // The pedals sit at the same points in all three schemes, so one finger position presses the
    // throttle whichever scheme is showing.
    wheelControls->AccelerationBtn = Pad("Throttle", w, {700, 100});
    wheelControls->BrakeReverseBtn = Pad("Brake", w, {580, 100});

    engine::SceneObject* t = Layer("Tilt", panelObject);
    tilt = t->AddComponent<Zavrin::UI::AccelerometerControls>();
    tilt->AccelerationBtn = Pad("Throttle", t, {700, 100});
    tilt->BrakeReverseBtn = Pad("Brake", t, {580, 100});
    tilt->CalibrateBtn = Box("Level", t, {400, 300}, {80, 60})->AddComponent<engine::Button>();

    panel->AllControls = {buttons, wheelControls, tilt};
    // The two rects mirror each other about the canvas's middle: x 100 and x 700 around 400.
    panel->HandedRects = {buttons->LeftSteerBtn->GetComponent<engine::RectTransform>(),
                          buttons->AccelerationBtn->GetComponent<engine::RectTransform>()};
    ctx.runtime.EndConstruction();
  }

  // SDL's own finger events, as the platform sends them (positions in window pixels, y up).
  void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    // All fingers share one touch device, so only the finger id tells them apart.
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    // SDL gives finger positions as fractions of the window with y running down, hence the flip:
    // (700, 100) is sent as (0.875, 0.833).
    e.tfinger.x = x / 800.0f;
    e.tfinger.y = 1.0f - y / 600.0f;
    input.HandleSdlEvent(e);
  }
  void FocusLost() {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    input.HandleSdlEvent(e);
    // The runtime is told separately from the input system, as the SDL event above goes to the
    // input system alone.
    ctx.runtime.NotifyApplicationFocus(false);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }

  std::unique_ptr<engine::PreferenceStore> prefs;
  // The scene owns the objects behind these raw pointers. AddDrivenCar sets car, body and
  // userInput, BuildPanel the rest; until then they are null.
  Zavrin::CarController* car = nullptr;
  engine::RigidBody* body = nullptr;
  Zavrin::CarControllerInput* userInput = nullptr;
  Zavrin::UI::MobileUI* panel = nullptr;
  Zavrin::UI::ButtonControls* buttons = nullptr;
  Zavrin::UI::SteerWheelControls* wheelControls = nullptr;
  Zavrin::UI::SteerWheelUI* wheel = nullptr;
  Zavrin::UI::AccelerometerControls* tilt = nullptr;

 private:
  std::filesystem::path prefsPath_;
};

}  // namespace test
