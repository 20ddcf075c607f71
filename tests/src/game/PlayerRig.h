#pragma once
// A scene with an input system, cars and the settings the player set-up reads, for the tests of the
// game controller, the player controller and the car input. Input is fed as SDL events (keys, mouse)
// or as an input script (gamepad axes, touches), the way the game's main loop feeds it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "bootstrap/GameTypes.h"
#include "engine/assets/Template.h"
#include "engine/core/Runtime.h"
#include "engine/input/InputMap.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Application.h"
#include "foundation/ResourcesSettings.h"
#include "foundation/Settings.h"
#include "game/PlayerController.h"
#include "player/CarControllerInput.h"
#include "support/VehicleFixture.h"
#include "vehicles/CarController.h"

namespace test {

class PlayerRig : public ::testing::Test {
 protected:
  PlayerRig() {
    Zavrin::RegisterGameTypes();
    game = AddGameSettings(ctx);
    auto* resources = ctx.assets.Add("ResourcesSettings", std::make_unique<Zavrin::ResourcesSettings>());
    static_cast<engine::AssetStore&>(ctx.assets).LoadByName<Zavrin::Settings>("Settings")->ResourcesSettings =
        resources;
    resourcesSettings = resources;
    ctx.runtime.AddSystem(&input);
    input.SetScreenSize(800, 600);
  }
  ~PlayerRig() override {
    ctx.runtime.RemoveSystem(&input);
    engine::Application::SetMobilePlatform(false);
  }

  // A parked car with three gears and no driver; `name` names its scene object.
  Zavrin::CarController* AddCar(const std::string& name, const engine::Vector3& position = {}) {
    auto v = CreateWheeledVehicle<Zavrin::CarController>(ctx, position, engine::Quaternion::Identity(),
                                                         [](Zavrin::CarController& car) {
                                                           car.Gearbox.GearsRatio = {3, 2, 1};
                                                         });
    v.root->SetName(name);
    v.body->isKinematic = true;
    return static_cast<Zavrin::CarController*>(v.vehicle);
  }

  // The desktop player template: a controller with its input on a child, like the shipped one.
  engine::Template* AddPlayerTemplate(const std::string& name, bool mobile = false) {
    engine::Scene& store = engine::Template::StoreScene(ctx.runtime);
    engine::SceneObject* root = store.CreateObject(name);
    auto* controller = root->AddComponent<Zavrin::PlayerController>();
    engine::SceneObject* child = store.CreateObject("Input", root);
    controller->InitializeObjects.emplace_back(child->AddComponent<Zavrin::CarControllerInput>());
    auto t = std::make_unique<engine::Template>();
    t->SetRoot(root);
    engine::Template* made = ctx.assets.Add("templates/" + name + ".json", std::move(t));
    (mobile ? resourcesSettings->PlayerControllerPrefab_ForMobile
            : resourcesSettings->PlayerControllerPrefab) = made;
    return made;
  }

  // One frame of `seconds`; a playing script gives its own frame time.
  void Frame(double seconds = 0.02) { ctx.runtime.Frame(input.FrameTime(seconds)); }
  void Key(SDL_Scancode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    input.HandleSdlEvent(e);
  }
  // One frame with the key pressed, one with it released.
  void Tap(SDL_Scancode code) {
    Key(code, true);
    Frame();
    Key(code, false);
    Frame();
  }
  void MouseMotion(int dx, int dy) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 400;
    e.motion.y = 300;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    input.HandleSdlEvent(e);
  }
  void MouseButton(bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 400;
    e.button.y = 300;
    input.HandleSdlEvent(e);
  }
  void Script(std::string_view text) { ASSERT_TRUE(input.PlayScriptText(text)); }

  SceneTestContext ctx;
  engine::InputSystem input;
  Zavrin::GameSettings* game = nullptr;
  Zavrin::ResourcesSettings* resourcesSettings = nullptr;
};

}  // namespace test
