/*
 * Turns the component and method names of a button's entries into callbacks on its click event. At
 * start each entry is looked up in a fixed table, bound to its target object and added to the
 * Button. The handles that come back are what OnDestroy later uses to take the callbacks off
 * again.
 */
#include "game/ButtonActions.h"

#include <functional>

#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "game/BuyCar.h"
#include "game/CarShowroom.h"
#include "game/InterstitialAdController.h"
#include "game/Menu.h"
#include "game/PausePanel.h"
#include "game/PauseTimer.h"
#include "game/SoundControl.h"

namespace {

// Finds the component on the object and returns the call, or an empty function when it is missing.
using Binder = std::function<std::function<void()>(engine::SceneObject&)>;

// One bindable action: the two names form the key, and bind makes the callback for a given target.
// The names are views, so their text must outlive the table, as the string literals used below do.
struct ActionEntry {
  std::string_view component;
  std::string_view method;
  Binder bind;
};

// Fixes the component type C at compile time and hides it behind the common Binder signature, so
// actions of different classes fit in one table. Only methods without parameters or a result match
// fn.
template <typename C>
ActionEntry Action(std::string_view component, std::string_view method, void (C::*fn)()) {
  return {component, method, [fn](engine::SceneObject& object) -> std::function<void()> {
            C* c = object.GetComponent<C>();
            // The empty function lets OnStart tell a missing component from a bound one.
            if (!c) return {};
            // Through a Ref, so a click after the target is gone does nothing.
            return [ref = engine::Ref<C>(c), fn] {
              if (C* live = ref.Get()) (live->*fn)();
            };
          }};
}

const std::vector<ActionEntry>& Table() {
  // Built on the first call and kept for the whole run, so the entry pointers Find returns stay
  // valid. A new action has to be added here before a scene file can use it.
  static const std::vector<ActionEntry> table = {
      Action("Menu", "GoToChoose", &Menu::GoToChoose),
      Action("Menu", "GoToChoose2", &Menu::GoToChoose2),
      Action("Menu", "GoToChoose3", &Menu::GoToChoose3),
      Action("Menu", "GoToChoose4", &Menu::GoToChoose4),
      Action("Menu", "GoToChooseToMenu", &Menu::GoToChooseToMenu),
      Action("Menu", "Choose1", &Menu::Choose1),
      Action("Menu", "Choose2", &Menu::Choose2),
      Action("Menu", "Choose3", &Menu::Choose3),
      Action("Menu", "Choose4", &Menu::Choose4),
      Action("Menu", "Choose5", &Menu::Choose5),
      Action("Menu", "Choose6", &Menu::Choose6),
      Action("Menu", "Choose7", &Menu::Choose7),
      Action("Menu", "Choose8", &Menu::Choose8),
      Action("Menu", "Respawn", &Menu::Respawn),
      Action("BuyCar", "CheckBuy", &BuyCar::CheckBuy),
      Action("BuyCar", "Buy5", &BuyCar::Buy5),
      Action("BuyCar", "Buy6", &BuyCar::Buy6),
      Action("BuyCar", "Buy7", &BuyCar::Buy7),
      Action("BuyCar", "Buy8", &BuyCar::Buy8),
      Action("CarShowroom", "Next", &CarShowroom::Next),
      Action("CarShowroom", "Previous", &CarShowroom::Previous),
      Action("SoundControl", "Menu", &SoundControl::Menu),
      Action("SoundControl", "Settings", &SoundControl::Settings),
      Action("PauseTimer", "Pause", &PauseTimer::Pause),
      Action("PauseTimer", "Play", &PauseTimer::Play),
      Action("PausePanel", "Open", &PausePanel::Open),
      Action("PausePanel", "Close", &PausePanel::Close),
      Action("InterstitialAdController", "ShowInterstitial", &InterstitialAdController::ShowInterstitial),
      Action("InterstitialAdController", "RequestInterstitial",
             &InterstitialAdController::RequestInterstitial),
  };
  return table;
}

const ActionEntry* Find(std::string_view component, std::string_view method) {
  for (const ActionEntry& e : Table())
    if (e.component == component && e.method == method) return &e;
  return nullptr;
}

}  // namespace

bool ButtonActions::IsKnownAction(std::string_view component, std::string_view method) {
  return Find(component, method) != nullptr;
}

void ButtonActions::OnStart() {
  const std::string& name = Owner().Name();
  engine::Button* button = GetComponent<engine::Button>();
  if (!button) {
    engine::log::Error("ButtonActions on '{}': no Button on the object, nothing wired", name);
    return;
  }
  // A failed lookup skips only its own entry; the callbacks are added in list order, and
  // duplicates are not filtered out.
  for (const ButtonAction& a : onClick) {
    const ActionEntry* entry = Find(a.component, a.method);
    if (!entry) {
      engine::log::Error("Button '{}': unknown action {}.{}", name, a.component, a.method);
      continue;
    }
    engine::SceneObject* target = a.target.Get();
    if (!target) {
      engine::log::Error("Button '{}': action {}.{} has no target object", name, a.component, a.method);
      continue;
    }
    // Binding happens once, here: a component added to the target later is not picked up.
    std::function<void()> call = entry->bind(*target);
    if (!call) {
      engine::log::Error("Button '{}': action {}.{}: '{}' has no {}", name, a.component, a.method,
                         target->Name(), a.component);
      continue;
    }
    // Only wired entries leave a handle, so with three entries and one unknown name Bound() gives
    // 2.
    handles_.push_back(button->onClick.Add(std::move(call)));
  }
}

void ButtonActions::OnDestroy() {
  // The Button may already be gone; then there is nothing to remove and just the handles are
  // dropped.
  if (engine::Button* button = GetComponent<engine::Button>())
    for (engine::EventHandle h : handles_) button->onClick.Remove(h);
  handles_.clear();
}
