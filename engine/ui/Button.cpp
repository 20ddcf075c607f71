/*
 * Fires the click event only for button 0 while active and interactable.
 */
#include "engine/ui/Button.h"

namespace engine {

void Button::OnPointerClick(const PointerEventData& data) {
  if (!interactable || !IsActiveAndEnabled() || data.button != 0) return;
  onClick.Invoke();
}

}  // namespace engine
