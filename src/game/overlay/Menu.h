#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/input/CursorLockMode.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "foundation/SceneField.h"

namespace Zavrin {

// A button that opens a scene by name.
struct ButtonScene {
  static constexpr const char* kTypeName = "ButtonScene";

  engine::Ref<engine::Button> Btn;
  SceneField Scene;

  static void Describe(engine::TypeBuilder<ButtonScene>& t) {
    t.Field("Btn", &ButtonScene::Btn).Field("Scene", &ButtonScene::Scene);
  }
};

// The scene-switch overlay of the test scenes: buttons that jump straight to a scene, shown at start
// or toggled with Escape, and the desktop help text.
class Menu : public engine::Component {
 public:
  std::vector<ButtonScene> ButtonScenes;
  bool CanHideMainMenu = false;
  engine::Ref<engine::SceneObject> MainParent;
  engine::Ref<engine::SceneObject> SplitScreenParent;
  engine::Ref<engine::Dropdown> GamepadPlayer1;
  engine::Ref<engine::Dropdown> GamepadPlayer2;
  engine::Ref<engine::SceneObject> HelpTextGO;
  engine::CursorLockMode CursorMode = engine::CursorLockMode::None;

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;
  void PerFrame() override;

  static void Describe(engine::TypeBuilder<Menu>& t) {
    t.Field("ButtonScenes", &Menu::ButtonScenes)
        .Field("CanHideMainMenu", &Menu::CanHideMainMenu)
        .Field("MainParent", &Menu::MainParent)
        .Field("SplitScreenParent", &Menu::SplitScreenParent)
        .Field("GamepadPlayer1", &Menu::GamepadPlayer1)
        .Field("GamepadPlayer2", &Menu::GamepadPlayer2)
        .Field("HelpTextGO", &Menu::HelpTextGO)
        .Field("CursorMode", &Menu::CursorMode);
  }

 private:
  struct Subscription {
    engine::Ref<engine::Button> button;
    engine::EventHandle handle;
  };
  std::vector<Subscription> clicks_;
  std::string pendingScene_;  // clicked, loaded next frame
};

}  // namespace Zavrin
