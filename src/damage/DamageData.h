#pragma once
#include "engine/core/Vector3.h"

namespace Zavrin {

// One contact point of a collision waiting to dent the vehicle.
struct DamageData {
  engine::Vector3 DamagePoint;    // world
  engine::Vector3 DamageForce;    // world: relative velocity, or the scaled impulse of a sustained contact
  engine::Vector3 SurfaceNormal;  // world: the contact normal, or the impulse direction
  float MassFactor = 1;           // below 1 when the other body is much lighter
  float DamageMultiplier = 1;     // shared out between the contact points of one collision
};

}  // namespace Zavrin
