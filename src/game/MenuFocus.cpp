#include "game/MenuFocus.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"

namespace {
// A stick pushed past this counts as a step.
constexpr float kStep = 0.5f;
}  // namespace

bool MenuFocus::Usable(const engine::Button* b) { return b && b->interactable && b->IsActiveAndEnabled(); }

engine::Button* MenuFocus::Focused() const {
  const int count = static_cast<int>(buttons.size());
  if (count == 0) return nullptr;
  engine::Button* b = buttons[focused_ % count].Get();
  return Usable(b) ? b : nullptr;
}

void MenuFocus::Move(int steps) {
  const int count = static_cast<int>(buttons.size());
  if (count == 0) return;
  const int dir = steps < 0 ? -1 : 1;
  for (int moved = 0; moved < std::abs(steps); ++moved) {
    // The next usable one; if none is, the focus stays.
    for (int tries = 1; tries <= count; ++tries) {
      const int next = ((focused_ + dir * tries) % count + count) % count;
      if (Usable(buttons[next].Get())) {
        focused_ = next;
        break;
      }
    }
  }
  ShowMarker();
}

void MenuFocus::ShowMarker() {
  marked_ = focused_;
  for (int i = 0; i < static_cast<int>(buttons.size()); ++i)
    if (engine::Button* b = buttons[i].Get())
      if (engine::SceneObject* marker = b->Owner().FindChild("Focus")) marker->SetActive(i == focused_);
}

void MenuFocus::PerFrame() {
  // The focus starts on, and falls back to, the first usable button (a locked one may be focused
  // only while usable).
  if (!Focused()) Move(1);
  if (marked_ != focused_) ShowMarker();
  // Down and right go forward through the list, up and left back.
  const float forward = -engine::Input::GetAxisRaw("Vertical") - engine::Input::GetAxisRaw("DpadY") +
                        engine::Input::GetAxisRaw("Horizontal") + engine::Input::GetAxisRaw("DpadX");
  const int dir = forward >= kStep ? 1 : forward <= -kStep ? -1 : 0;
  if (dir != 0 && dir != held_) Move(dir);
  held_ = dir;

  if (engine::Input::GetButtonDown("Submit"))
    if (engine::Button* b = Focused()) b->onClick.Invoke();
  if (engine::Input::GetButtonDown("Cancel"))
    if (engine::Button* c = cancel.Get(); Usable(c)) c->onClick.Invoke();
}
