#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"

// The car selection shows one car at a time: its stand (the car under the lights) and its panel
// (name, price, lock, figures, choose button). Next and Previous wrap around.
class CarShowroom : public engine::Component {
 public:
  std::vector<engine::Ref<engine::SceneObject>> stands;  // index = car index
  std::vector<engine::Ref<engine::SceneObject>> panels;  // same index, may be shorter

  // Opens on the car stored in "car" when it is one, else the first.
  void OnStart() override;

  void Next() { Show(shown_ + 1); }
  void Previous() { Show(shown_ - 1); }
  // Shows car `index` (wrapped into range) and hides the others.
  void Show(int index);
  int Shown() const { return shown_; }

  static void Describe(engine::TypeBuilder<CarShowroom>& t) {
    t.Field("stands", &CarShowroom::stands).Field("panels", &CarShowroom::panels);
  }

 private:
  int shown_ = 0;
};
