#pragma once
// One contact point of a collision, seen from the side that receives the report.
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"

namespace engine {

class Collider;

struct ContactPoint {
  Vector3 point;         // world space, midway between the two surfaces
  Vector3 normal;        // unit, from the other collider towards this one
  float separation = 0;  // negative when the shapes overlap
  Ref<Collider> thisCollider;
  Ref<Collider> otherCollider;
};

}  // namespace engine
