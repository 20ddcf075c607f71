/*
 * Keeps two pointer counts, derives one state from them and pushes that state's colour to the
 * target graphic. Each handler updates its count first and then reapplies the tint. Without a
 * graphic the counts still work and only the tint is skipped.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/SceneObject.h"

namespace engine {

Selectable::State Selectable::CurrentState() const {
  // The order is the priority: a pressing pointer is normally also inside, and must show as
  // pressed.
  if (!interactable) return State::Disabled;
  if (pressing_ > 0) return State::Pressed;
  if (inside_ > 0) return State::Highlighted;
  return State::Normal;
}

Graphic* Selectable::Target() const {
  if (Graphic* g = targetGraphic.Get()) return g;
  return GetComponent<Graphic>();
}

void Selectable::ApplyTint() {
  Graphic* g = Target();
  if (!g) return;
  switch (CurrentState()) {
    case State::Normal:
      g->SetTint(normalColor);
      break;
    case State::Highlighted:
      g->SetTint(highlightedColor);
      break;
    case State::Pressed:
      g->SetTint(pressedColor);
      break;
    case State::Disabled:
      g->SetTint(disabledColor);
      break;
  }
}

void Selectable::OnPointerEnter(const PointerEventData&) {
  ++inside_;
  ApplyTint();
}

void Selectable::OnPointerExit(const PointerEventData&) {
  if (inside_ > 0) --inside_;
  ApplyTint();
}

void Selectable::OnPointerDown(const PointerEventData& data) {
  if (!interactable || data.button != 0) return;
  ++pressing_;
  ApplyTint();
}

void Selectable::OnPointerUp(const PointerEventData& data) {
  if (data.button != 0) return;
  // Unlike the press, the release ignores interactable, so a control disabled mid-press still
  // drops its count. The floor at zero covers releases whose press was refused or already cleared.
  if (pressing_ > 0) --pressing_;
  ApplyTint();
}

void Selectable::OnEnable() { ApplyTint(); }

void Selectable::OnDisable() {
  // The event system forgets its pointers when it goes; a control switched off forgets them too.
  inside_ = pressing_ = 0;
  ApplyTint();
}

}  // namespace engine
