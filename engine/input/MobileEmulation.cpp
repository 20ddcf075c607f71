#include "engine/input/MobileEmulation.h"

#include <cmath>

#include "engine/core/Mathf.h"

namespace engine {

void MobileEmulation::ApplyTilt(DeviceState& s) {
  // Each direction leans the phone by the same angle; +x is the right edge going down, +y the top.
  const float lean = std::sin(kTiltDegrees * Mathf::Deg2Rad);
  const float x = (s.Held(KeyCode::RightArrow) ? lean : 0.0f) - (s.Held(KeyCode::LeftArrow) ? lean : 0.0f);
  const float y = (s.Held(KeyCode::UpArrow) ? lean : 0.0f) - (s.Held(KeyCode::DownArrow) ? lean : 0.0f);
  s.acceleration = {x, y, -std::sqrt(Mathf::Max(0.0f, 1 - x * x - y * y))};
}

}  // namespace engine
