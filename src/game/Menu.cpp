#include "game/Menu.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/platform/SceneManager.h"
#include "game/GamePreferences.h"
#include "game/InterstitialAdController.h"

void Menu::ChooseMode(int mode) {
  if (engine::PreferenceStore* store = GamePreferences::Store()) store->SetInt(GamePreferences::kGame, mode);
  StartLoad(kCarSelectionScene);
}

void Menu::GoToChooseToMenu() { StartLoad(kCarSelectionScene); }

void Menu::ChooseCar(int index) {
  engine::PreferenceStore* store = GamePreferences::Store();
  if (!store) return;
  // A locked car's button does not click, but a keyboard or a script may still get here.
  if (!GamePreferences::Owned(*store, index + 1)) {
    engine::log::Info("Car {} is not bought yet", index + 1);
    return;
  }
  store->SetInt(GamePreferences::kCar, index);
  const std::optional<int> mode = GamePreferences::Mode(*store);
  if (!mode) return;
  // The advert covers the first frames of the load.
  if (loading_) return;
  if (InterstitialAdController* ads = Adverts()) ads->ShowInterstitial();
  StartLoad(kFirstModeScene + *mode - 1);
}

void Menu::Respawn() {
  engine::SceneManager* scenes = engine::SceneManager::Current();
  const int active = scenes ? scenes->ActiveSceneBuildIndex() : -1;
  if (active < 0) {
    engine::log::Error("[{}] Menu: scene \"{}\" is not in the build list; cannot respawn", Owner().Name(),
                       GetScene().Name());
    return;
  }
  if (!StartLoad(active)) return;
  if (InterstitialAdController* ads = Adverts()) ads->ShowInterstitial();
}

InterstitialAdController* Menu::Adverts() const {
  InterstitialAdController* ads = GetScene().FindObjectOfType<InterstitialAdController>();
  if (!ads) {
    engine::log::Error("[{}] Menu: scene \"{}\" has no InterstitialAdController; no advert shown",
                       Owner().Name(), GetScene().Name());
  }
  return ads;
}

bool Menu::StartLoad(int buildIndex) {
  if (loading_) return false;
  engine::SceneManager* scenes = engine::SceneManager::Current();
  if (!scenes) {
    engine::log::Error("[{}] Menu: no scene manager to load scene {} with", Owner().Name(), buildIndex);
    return false;
  }
  // A scene is never entered paused: the waits below run in game time, and the pause button of the
  // scene being left cannot be pressed once the loading screen covers it.
  if (engine::Time::TimeScale() == 0) engine::Time::SetTimeScale(1);
  loading_ = scenes->LoadSceneAsync(buildIndex);
  if (!loading_) return false;
  loading_->SetAllowSceneActivation(false);
  if (loadScreen) loadScreen->SetActive(true);
  StartTask(LoadTask(buildIndex));
  return true;
}

engine::Task Menu::LoadTask(int buildIndex) {
  const std::shared_ptr<engine::AsyncOperation> load = loading_;
  while (!load->IsDone()) {
    if (load->Progress() >= 0.9f && !load->AllowSceneActivation()) {
      co_await engine::WaitForSeconds{kActivationDelay};
      load->SetAllowSceneActivation(true);
    }
    co_await engine::NextFrame{};
  }
  // Only a failed load gets here: a finished one replaced this scene and ended the task with it.
  if (load->Failed()) {
    engine::log::Error("[{}] Menu: scene {} could not be loaded", Owner().Name(), buildIndex);
    if (loadScreen) loadScreen->SetActive(false);
  }
  loading_.reset();
}

void Menu::LateFrame() {
  if (loading_ && progressBar)
    progressBar->fillAmount = loading_->Progress() / 0.9f > 1 ? 1 : loading_->Progress() / 0.9f;
}
