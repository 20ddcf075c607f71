#pragma once
#include "engine/physics/Collision.h"

namespace Zavrin {

// Whatever turns a car's collisions into damage (the vehicle's damage controller). A loose panel
// hands its own hits to the nearest one above it, so a swinging door dents and scores like the car.
class ICollisionDamageReceiver {
 public:
  virtual ~ICollisionDamageReceiver() = default;
  virtual void OnCollision(const engine::Collision& collision, bool fromStayCollistion) = 0;
};

}  // namespace Zavrin
