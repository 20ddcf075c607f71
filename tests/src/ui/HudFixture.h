/*
 * Gives dashboard tests one scene in which AddCar makes a vehicle and BuildHud a fully wired
 * panel. Both record their result in `body` and `hud`, so a repeated call repoints these to the
 * newest one. A test then binds the two with Initialize, writes engine values through the car's
 * setters and calls DriveFrame, which sets the body's speed and advances the scene so that the
 * gauges pick the values up. Types and game settings are registered in the constructor, before
 * anything is created.
 */
#pragma once
// A dashboard built in code on a canvas, and a car whose engine state a test sets by hand: the car
// runs only the vehicle base's step (speed from the body), so the RPM, gear and assist flags stay as
// written.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "bootstrap/GameTypes.h"
#include "engine/physics/RigidBody.h"
#include "engine/platform/EngineTypes.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiWorld.h"
#include "support/VehicleFixture.h"
#include "ui/CarStateUI.h"
#include "vehicles/CarController.h"

namespace test {

class DashCar : public Zavrin::CarController {
 public:
  // Names VehicleController explicitly, so whatever CarController would do in its own step is
  // bypassed and cannot overwrite the values set below.
  void PerPhysicsStep() override { VehicleController::PerPhysicsStep(); }
  void SetRpm(float rpm) { engineRPM_ = rpm; }
  void SetTurbo(float turbo) { currentTurbo_ = turbo; }
  void SetBoostLeft(float seconds) { boostAmount_ = seconds; }
  // A value of 1 means no intervention; anything lower counts as traction control cutting in,
  // provided the car has it configured.
  void SetTcs(float multiplier) { tcsMultiplayer_ = multiplier; }
  void SetAbs(bool active) { absIsActive_ = active; }
  void SetGear(int gear) { _CurrentGear = gear; }
};

class HudFixture : public ::testing::Test {
 protected:
  HudFixture() {
    engine::RegisterEngineTypes();
    Zavrin::RegisterGameTypes();
    AddGameSettings(ctx);
    engine::UiWorld::SetScreenSize(800, 600);
  }
  // The screen size is static and outlives the fixture, so it is put back for tests that do not
  // expect 800 x 600.
  ~HudFixture() override { engine::UiWorld::SetScreenSize(0, 0); }

  // All nodes are 40 x 40 and sit at the centre of their parent, on top of each other. That is
  // enough here, since the tests read component values and not where the gauges lie.
  engine::SceneObject* Node(const std::string& name, engine::SceneObject* parent) {
    engine::SceneObject* o = ctx.Create(name, parent);
    o->AddComponent<engine::RectTransform>()->SetAnchored({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {40, 40});
    return o;
  }
  engine::Image* ImageNode(const std::string& name, engine::SceneObject* parent) {
    return Node(name, parent)->AddComponent<engine::Image>();
  }
  engine::Text* TextNode(const std::string& name, engine::SceneObject* parent) {
    return Node(name, parent)->AddComponent<engine::Text>();
  }

  // Every gauge set; colours that tell the states apart.
  Zavrin::CarStateUI* BuildHud() {
    // References are filled in before EndConstruction so that the component finds them when it
    // comes up. Wired later, it would already have logged its gauges as missing.
    ctx.runtime.BeginConstruction();
    engine::SceneObject* root = ctx.Create("HUD");
    root->AddComponent<engine::RectTransform>();
    root->AddComponent<engine::Canvas>()->referenceResolution = {800, 600};
    hud = root->AddComponent<Zavrin::CarStateUI>();
    hud->CurrentSpeedText = TextNode("Speed", root);
    hud->CurrentGearText = TextNode("Gear", root);
    hud->MeasurementUnits = TextNode("Units", root);
    hud->GearCircleImage = ImageNode("GearCircle", root);
    hud->ArrowImage = ImageNode("Arrow", root);
    hud->ArrowRotateNode = hud->ArrowImage->GetRectTransform();
    hud->ZeroRpmArrowAngle = 120;
    hud->MaxRpmArrowAnle = -120;
    hud->FillTachometrImage = ImageNode("TachoFill", root);
    hud->ZeroRpmFill = 0.1f;
    hud->MaxRpmFill = 0.9f;
    hud->LowRpmColor = {0, 0, 1, 1};
    hud->MediumRpmColor = {1, 1, 0, 1};
    hud->HighRpmColor = {1, 0, 0, 1};
    engine::SceneObject* turbo = Node("Turbo", root);
    hud->TurboStateGO = turbo;
    hud->TurboArrowNode = ImageNode("TurboArrow", turbo)->GetRectTransform();
    engine::SceneObject* boost = Node("Boost", root);
    hud->BoostStateGO = boost;
    hud->BoostFillImage = ImageNode("BoostFill", boost);
    hud->ABSIcon = ImageNode("ABS", root);
    hud->TCSIcon = ImageNode("TCS", root);
    hud->HandbrakeIcon = ImageNode("Handbrake", root);
    engine::SceneObject* diagram = Node("Damage", root);
    // This is the template for the wheel icons. The generated ones join it under the same parent
    // as Wheel_0, Wheel_1 and so on.
    hud->WheelImageRef = ImageNode("Wheel", diagram);
    hud->EngineImage = ImageNode("Engine", diagram);
    hud->FullHPPartColor = {0, 1, 0, 1};
    hud->HightHPPartColor = {0.8f, 1, 0, 1};
    hud->LowHPPartColor = {1, 0.2f, 0, 1};
    hud->DeadPartColor = {0.3f, 0.3f, 0.3f, 1};
    ctx.runtime.EndConstruction();
    return hud;
  }

  DashCar* AddCar(const std::function<void(DashCar&)>& configure = {}) {
    auto v = CreateWheeledVehicle<DashCar>(ctx, {0, 5, 0}, engine::Quaternion::Identity(), [&](DashCar& car) {
      car.Gearbox.GearsRatio = {3, 2, 1};
      car.Engine.CutOffRPM = 7000;
      car.Engine.MaxRPM = 8000;
      // Runs after the defaults above so that a test can override them. An empty std::function
      // throws when called, hence the check.
      if (configure) configure(car);
    });
    // Without gravity and drag the body keeps the velocity that DriveFrame writes, which the exact
    // rounding tests need.
    v.body->useGravity = false;
    v.body->drag = 0;
    body = v.body;
    return static_cast<DashCar*>(v.vehicle);
  }

  // One frame of one fixed step with the body moving forward at `kmh`, exactly as the car reads it.
  void DriveFrame(float kmh) {
    if (body) body->SetVelocity({0, 0, SpeedFor(kmh)});
    ctx.Step();
  }
  // The body speed (m/s) the vehicle turns into exactly `kmh`.
  static float SpeedFor(float kmh) {
    float v = kmh / 3.6f;
    // Dividing and multiplying by 3.6 can miss `kmh` by a float step, so the loop nudges the speed
    // to the next representable value until the product matches. The limit of 64 ends the search
    // if no float fits; the result is then only very close.
    for (int i = 0; i < 64 && v * 3.6f != kmh; ++i) v = std::nextafter(v, v * 3.6f < kmh ? 1e9f : -1e9f);
    return v;
  }

  SceneTestContext ctx;
  Zavrin::CarStateUI* hud = nullptr;
  engine::RigidBody* body = nullptr;
};

}  // namespace test
