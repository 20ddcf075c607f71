#pragma once
#include "engine/core/Event.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Button.h"

namespace Zavrin {

// A button that also reports a pointer entering, leaving, pressing and releasing it. Switching it off
// releases whatever held it, so hiding a set of controls never leaves a pedal down.
class ButtonCustom : public engine::Button {
 public:
  bool PointerEnter() const { return pointerEnter_; }
  bool Pressed() const { return pressed_; }

  engine::Event<> OnPointerEnterAction;
  engine::Event<> OnPointerExitAction;
  engine::Event<> OnPointerDownAction;
  engine::Event<> OnPointerUpAction;

  void OnPointerEnter(const engine::PointerEventData& data) override;
  void OnPointerExit(const engine::PointerEventData& data) override;
  void OnPointerDown(const engine::PointerEventData& data) override;
  void OnPointerUp(const engine::PointerEventData& data) override;
  void OnDisable() override;

  static void Describe(engine::TypeBuilder<ButtonCustom>&) {}

 private:
  bool pointerEnter_ = false;
  bool pressed_ = false;
};

}  // namespace Zavrin
