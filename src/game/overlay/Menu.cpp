#include "game/overlay/Menu.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/SceneManager.h"
#include "foundation/GameSettings.h"
#include "foundation/InputHelper.h"

namespace Zavrin {

void Menu::OnCreate() {
  if (MainParent && !CanHideMainMenu) MainParent->SetActive(true);
  if (!GameSettings::IsMobilePlatform()) {
    engine::Input::SetLockState(CanHideMainMenu ? CursorMode : engine::CursorLockMode::None);
  }
  for (const ButtonScene& entry : ButtonScenes) {
    engine::Button* button = entry.Btn.Get();
    if (!button) continue;
    const std::string name = entry.Scene.SceneName;
    const engine::EventHandle handle = button->onClick.Add([name] {
      engine::SceneManager* scenes = engine::SceneManager::Current();
      if (!scenes) {
        engine::log::Error("Zavrin.Menu: no scene manager to load \"{}\" with", name);
        return;
      }
      scenes->LoadScene(name);
    });
    clicks_.push_back({button, handle});
  }
  if (HelpTextGO && GameSettings::IsMobilePlatform()) HelpTextGO->SetActive(false);
}

void Menu::OnStart() {
  // Split screen is never available, so neither are its gamepad choices.
  if (SplitScreenParent) SplitScreenParent->SetActive(false);
}

void Menu::OnDestroy() {
  for (Subscription& s : clicks_) {
    if (s.button) s.button->onClick.Remove(s.handle);
  }
  clicks_.clear();
}

void Menu::PerFrame() {
  if (!CanHideMainMenu || !InputHelper::EscapeWasPresed() || !MainParent) return;
  engine::SceneManager* scenes = engine::SceneManager::Current();
  const bool canSwitch = scenes && scenes->SceneCountInBuildSettings() >= 2;
  // Nothing to switch to: the overlay stays out of the way.
  const bool visible = canSwitch && !MainParent->ActiveSelf();
  MainParent->SetActive(visible);
  if (!GameSettings::IsMobilePlatform()) {
    engine::Input::SetLockState(visible ? engine::CursorLockMode::None : CursorMode);
  }
}

}  // namespace Zavrin
