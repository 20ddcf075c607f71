#pragma once
// A control that shows the chosen option (`captionText`) and, when clicked, opens a list of all the
// options under itself; clicking an item chooses it and closes the list, clicking the control
// again closes it unchanged. The list is made on first opening (a child "Dropdown List" with one
// item per option, each `itemHeight` tall) and kept; it draws with the drop-down, so a drop-down
// goes after the siblings its list should cover.
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine {

class SceneObject;

class Dropdown : public Selectable, public IPointerClickHandler {
 public:
  std::vector<std::string> options;
  int value = 0;
  Ref<Text> captionText;
  float itemHeight = 32.0f;
  float itemFontSize = 20.0f;
  Color listColor{0.15f, 0.15f, 0.15f, 1.0f};
  Color itemColor{0.25f, 0.25f, 0.25f, 1.0f};
  Color itemTextColor = Color::White();
  Event<int> onValueChanged;

  static void Describe(TypeBuilder<Dropdown>& t) {
    t.Field("options", &Dropdown::options)
        .Field("value", &Dropdown::value)
        .Field("captionText", &Dropdown::captionText)
        .Field("itemHeight", &Dropdown::itemHeight)
        .Field("itemFontSize", &Dropdown::itemFontSize)
        .Field("listColor", &Dropdown::listColor)
        .Field("itemColor", &Dropdown::itemColor)
        .Field("itemTextColor", &Dropdown::itemTextColor);
  }

  // Chooses an option by index (clamped to the list); runs onValueChanged when it changed.
  void SetValue(int index);
  bool IsExpanded() const;
  void Show();
  void Hide();
  // The list object while it exists (open or closed), else null.
  SceneObject* List() const { return list_.Get(); }

  void OnPointerClick(const PointerEventData& data) override;
  void OnDisable() override;
  void LateFrame() override;

 private:
  void BuildList();
  void UpdateCaption();

  Ref<SceneObject> list_;
  size_t builtFor_ = 0;
};

}  // namespace engine
