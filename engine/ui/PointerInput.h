#pragma once
// One pointer's state in a frame as the event system takes it: from the mouse and the touches in
// a game, or made up by a test.
#include "engine/core/Vector2.h"

namespace engine {

struct PointerInput {
  int pointerId = -1;     // -1 the mouse, else a finger id
  Vector2 position;       // window pixels, origin bottom-left
  bool held = false;      // down this frame
  bool pressed = false;   // went down this frame
  bool released = false;  // went up this frame
  bool canceled = false;  // taken away: released without a click
};

}  // namespace engine
