#pragma once
#include <string>
#include <vector>

#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/input/Touch.h"

namespace Zavrin {

// The few platform input facts the menus and the touch controls ask for.
class InputHelper {
 public:
  // A second local player would need a second set of devices; there is one.
  static bool InputSupportSplitScreen() { return false; }
  // The Escape key went down this frame (the menus' back action).
  static bool EscapeWasPresed();
  // Gamepads are read through the named axes, so the menus list none.
  static int GetGamepadNames(std::vector<std::string>& names);
  // The platform's accelerometer needs no switching on or off.
  static void EnableAccelerometer() {}
  static void DisableAccelerometer() {}
  // In g; zero without an accelerometer.
  static engine::Vector3 GetAccelerometerData();
  // Phone: the touch nearest to `pos` (the lower index on a tie), or (0, 0) without touches.
  // Desktop: the mouse position. Pixels from the bottom-left corner.
  static engine::Vector2 GetNearestTouchPosition(engine::Vector2 pos);

  static inline engine::Touch Touch;  // scratch copy of the touch last examined
};

}  // namespace Zavrin
