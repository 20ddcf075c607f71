#pragma once
// Where and how a wheel touches the ground in the last physics step.
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"

namespace engine {

class Collider;

struct WheelHit {
  Ref<Collider> collider;  // what the tyre stands on
  Vector3 point;           // the contact, in the world
  Vector3 normal;          // the ground's normal there
  Vector3 forwardDir;      // the tyre's rolling direction in the ground plane
  Vector3 sidewaysDir;     // its sideways direction (the vehicle's right)
  float force = 0;         // the tyre's load, N
  float forwardSlip = 0;   // positive while braking, negative while accelerating
  float sidewaysSlip = 0;  // radians, positive when sliding to the right
};

}  // namespace engine
