#pragma once
// One finger on the screen in the current frame.
#include "engine/core/Vector2.h"

namespace engine {

// Began: down this frame. Moved / Stationary: still down, moved or not since last frame. Ended:
// lifted this frame (gone next frame). Canceled: the system took the touch away (gone next frame).
enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;       // stable while the finger is down; the lowest free number when it lands
  Vector2 position;       // pixels, origin bottom-left
  Vector2 deltaPosition;  // since last frame (zero on Began)
  float deltaTime = 0;    // seconds since last frame
  int tapCount = 1;
  TouchPhase phase = TouchPhase::Began;
};

}  // namespace engine
