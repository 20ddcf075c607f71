#pragma once
// Tries the touch controls on a desktop (--mobile): the left mouse button plays a finger (down, drag,
// up; SdlInput does that part, so the finger gets an id like any other) and the arrow keys tilt the
// accelerometer by 30 degrees each way from lying face up.
#include "engine/input/DeviceState.h"

namespace engine {

class MobileEmulation {
 public:
  static constexpr float kTiltDegrees = 30;

  // Sets the acceleration from the arrow keys held in `state`.
  static void ApplyTilt(DeviceState& state);
};

}  // namespace engine
