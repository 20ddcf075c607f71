#pragma once
// A thumb stick on the screen, as the controls that read it see it. The touch panel's MobileStickUI
// is the one the game has; the on-foot input sits below the touch panel and reads it through this.
#include "engine/core/Component.h"
#include "engine/core/Vector2.h"

namespace Zavrin {

class VirtualStick : public engine::Component {
 public:
  // Per axis -1..1, zero inside the dead zone and while nobody holds the stick.
  virtual engine::Vector2 InputValue() const = 0;
  virtual bool IsPressed() const = 0;
};

}  // namespace Zavrin
