#pragma once
// What a pointer handler is told: which pointer (the mouse is -1, fingers their fingerId), where it
// is and moved by this frame (window pixels, origin bottom-left), where it went down, and the button
// (0 left; fingers are 0).
#include "engine/core/Vector2.h"

namespace engine {

struct PointerEventData {
  static constexpr int kMouse = -1;

  int pointerId = kMouse;
  Vector2 position;
  Vector2 delta;
  Vector2 pressPosition;
  int button = 0;
};

}  // namespace engine
