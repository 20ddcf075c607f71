#pragma once
// What a ray or shape cast hit.
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"

namespace engine {

class Collider;
class RigidBody;

struct RaycastHit {
  Vector3 point;       // where the surface was hit, in world space
  Vector3 normal;      // surface normal at the hit, facing the caster
  float distance = 0;  // along the cast direction, metres
  Ref<Collider> collider;
  Ref<RigidBody> rigidbody;  // empty for static colliders
  int triangleIndex = -1;    // mesh colliders only
};

}  // namespace engine
