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
    // Loaded from the next frame, not from inside the click: the load destroys the button whose
    // handlers are still running.
    const engine::EventHandle handle = button->onClick.Add([this, name] { pendingScene_ = name; });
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
  if (!pendingScene_.empty()) {
    const std::string name = std::move(pendingScene_);
    pendingScene_.clear();
    engine::SceneManager* scenes = engine::SceneManager::Current();
    if (!scenes) {
      engine::log::Error("Zavrin.Menu: no scene manager to load \"{}\" with", name);
    } else if (scenes->LoadScene(name)) {
      return;  // this overlay is gone with its scene
    }
  }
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
