/*
 * Passes each pointer event to the base button first, then records the state and raises the
 * matching action. The flags remember what is still held, so that disabling the button can raise
 * the missing release and exit.
 */
#include "ui/ButtonCustom.h"

namespace Zavrin {

void ButtonCustom::OnPointerEnter(const engine::PointerEventData& data) {
  engine::Button::OnPointerEnter(data);
  pointerEnter_ = true;
  OnPointerEnterAction.Invoke();
}

void ButtonCustom::OnPointerExit(const engine::PointerEventData& data) {
  engine::Button::OnPointerExit(data);
  pointerEnter_ = false;
  OnPointerExitAction.Invoke();
}

void ButtonCustom::OnPointerDown(const engine::PointerEventData& data) {
  engine::Button::OnPointerDown(data);
  pressed_ = true;
  OnPointerDownAction.Invoke();
}

void ButtonCustom::OnPointerUp(const engine::PointerEventData& data) {
  engine::Button::OnPointerUp(data);
  pressed_ = false;
  OnPointerUpAction.Invoke();
}

void ButtonCustom::OnDisable() {
  engine::Button::OnDisable();
  if (pressed_) {
    // Cleared before the action is raised, so a handler that asks for the state already sees the
    // button released.
    pressed_ = false;
    OnPointerUpAction.Invoke();
  }
  if (pointerEnter_) {
    pointerEnter_ = false;
    OnPointerExitAction.Invoke();
  }
}

}  // namespace Zavrin
