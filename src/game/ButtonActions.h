#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"

// One entry of a button's click list: the action `method` of the `component` on `target`.
struct ButtonAction {
  static constexpr const char* kTypeName = "ButtonAction";

  engine::Ref<engine::SceneObject> target;
  std::string component;  // the registered type name, e.g. "Menu"
  std::string method;     // e.g. "GoToChoose2"

  static void Describe(engine::TypeBuilder<ButtonAction>& t) {
    t.Field("target", &ButtonAction::target)
        .Field("component", &ButtonAction::component)
        .Field("method", &ButtonAction::method);
  }
};

// Lets a scene file wire the Button on its own object to the menu components' actions. The names
// are resolved at start against a fixed table (no reflection over arbitrary methods); an entry that
// does not resolve is logged with the button and the action and left out, the rest still work.
class ButtonActions : public engine::Component {
 public:
  std::vector<ButtonAction> onClick;

  void OnStart() override;
  void OnDestroy() override;

  // How many entries were wired at start.
  size_t Bound() const { return handles_.size(); }

  // Whether `component`.`method` is in the table at all.
  static bool IsKnownAction(std::string_view component, std::string_view method);

  static void Describe(engine::TypeBuilder<ButtonActions>& t) { t.Field("onClick", &ButtonActions::onClick); }

 private:
  std::vector<engine::EventHandle> handles_;
};
