#pragma once
// What the world hangs on every Bullet collision object it creates (its user pointer): enough for
// the pair filter and the contact reports to know who is who without a lookup.
#include <cstdint>

namespace engine {

class Collider;
class RigidBody;

struct PhysicsProxy {
  enum class Kind : uint8_t { Body, Static, Trigger, Controller };
  Kind kind = Kind::Static;
  bool dynamic = false;              // a body that is not kinematic
  bool onBody = false;               // a trigger following a body
  bool queryOnly = false;            // meets no layer: kept out of pair finding, seen by queries only
  uint32_t layers = 0;               // bit per layer of the colliders it carries
  uint32_t collidesWith = 0;         // union of those layers' collision masks
  const RigidBody* owner = nullptr;  // the body it belongs to (bodies and their triggers)
  RigidBody* body = nullptr;
  Collider* collider = nullptr;  // standalone objects: the collider itself
};

}  // namespace engine
