#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/AsyncOperation.h"
#include "engine/ui/Image.h"

class InterstitialAdController;

// The buttons that move the player between scenes: a mode to the car selection, a car to the mode's
// scene, respawn to a fresh copy of the scene. Every switch loads in the background behind
// `loadScreen`, and the new scene comes up no sooner than kActivationDelay after it is ready.
class Menu : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> loadScreen;
  engine::Ref<engine::Image> progressBar;  // optional, filled with the load's progress

  static constexpr int kCarSelectionScene = 1;
  static constexpr int kFirstModeScene = 2;
  static constexpr double kActivationDelay = 0.3;  // seconds of game time

  // Stores the mode, then opens the car selection.
  void GoToChoose() { ChooseMode(1); }
  void GoToChoose2() { ChooseMode(2); }
  void GoToChoose3() { ChooseMode(3); }
  void GoToChoose4() { ChooseMode(4); }
  void GoToChooseToMenu();

  // Stores the car, then opens the scene of the stored mode.
  void Choose1() { ChooseCar(0); }
  void Choose2() { ChooseCar(1); }
  void Choose3() { ChooseCar(2); }
  void Choose4() { ChooseCar(3); }
  void Choose5() { ChooseCar(4); }
  void Choose6() { ChooseCar(5); }
  void Choose7() { ChooseCar(6); }
  void Choose8() { ChooseCar(7); }

  // Reloads the active scene and shows an advert over it.
  void Respawn();

  void ChooseMode(int mode);
  void ChooseCar(int index);

  // The load under way, or null.
  const engine::AsyncOperation* Loading() const { return loading_.get(); }

  void LateFrame() override;

  static void Describe(engine::TypeBuilder<Menu>& t) {
    t.Field("loadScreen", &Menu::loadScreen).Field("progressBar", &Menu::progressBar);
  }

 private:
  engine::Task LoadTask(int buildIndex);
  // Starts a load unless one is already running (a second click is ignored).
  bool StartLoad(int buildIndex);
  InterstitialAdController* Adverts() const;

  std::shared_ptr<engine::AsyncOperation> loading_;
};
