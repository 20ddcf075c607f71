#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Button.h"

// Keyboard and gamepad play of a menu: the arrows, the left stick or the d-pad move the focus along
// `buttons` (skipping those hidden or locked), Submit clicks the focused one and Cancel clicks
// `cancel`. The focused button shows its child "Focus", when it has one.
class MenuFocus : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Button>> buttons;  // in focus order
  engine::Ref<engine::Button> cancel;                // optional

  void PerFrame() override;

  // The focused button, or null when none of them can take the focus.
  engine::Button* Focused() const;
  // Moves the focus `steps` usable buttons on (negative: back), wrapping.
  void Move(int steps);

  static void Describe(engine::TypeBuilder<MenuFocus>& t) {
    t.Field("buttons", &MenuFocus::buttons).Field("cancel", &MenuFocus::cancel);
  }

 private:
  static bool Usable(const engine::Button* b);
  void ShowMarker();

  int focused_ = 0;
  int marked_ = -1;  // the button whose marker shows
  int held_ = 0;     // the direction held last frame, so a held stick moves once
};
