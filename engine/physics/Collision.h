#pragma once
// A collision report as the receiving side sees it (OnCollisionEnter/Stay/Exit). The world owns the
// storage and reuses it: keep a copy if you need it after the hook returns.
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Vector3.h"
#include "engine/physics/ContactPoint.h"

namespace engine {

class Collider;
class RigidBody;

struct Collision {
  static constexpr int kMaxContacts = 16;

  Ref<Collider> collider;       // the other collider
  Ref<SceneObject> gameObject;  // the other collider's object
  Ref<RigidBody> rigidbody;     // the other body; empty when the other side is static
  Vector3 relativeVelocity;     // velocity of the other side minus this side's, before the step
  Vector3 impulse;              // total impulse the contact gave this side during the step
  int contactCount = 0;         // 0 on exit
  ContactPoint contacts[kMaxContacts];

  const ContactPoint& GetContact(int index) const { return contacts[index]; }
};

}  // namespace engine
