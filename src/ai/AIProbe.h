#pragma once
#include "engine/core/Vector3.h"

namespace Zavrin {

// One of a driver's rays as it is cast: from `origin` along the unit `direction` for `length`
// metres. The debug view draws the same values the probe casts.
struct AIProbe {
  engine::Vector3 origin;
  engine::Vector3 direction;
  float length = 0;

  engine::Vector3 End() const { return origin + direction * length; }
};

}  // namespace Zavrin
