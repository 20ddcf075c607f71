/*
 * Ties a collider's enabled state to membership in its scene's physics world, and measures its box
 * from whichever Bullet object carries the shape.
 */
#include "engine/physics/Collider.h"

#include <btBulletDynamicsCommon.h>

#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace engine {

Collider::Collider() = default;
Collider::~Collider() = default;

void Collider::OnEnable() {
  if (PhysicsWorld* w = PhysicsWorld::For(GetScene())) w->AddCollider(*this);
}

void Collider::OnDisable() {
  if (world_) world_->RemoveCollider(*this);
}

Bounds Collider::GetBounds() const {
  if (!shape_ || !world_) return Bounds(Owner().Position(), Vector3::Zero());
  btVector3 lo, hi;
  // Tested first because a trigger can have its own object and also a body it merely follows.
  if (object_) {
    shape_->getAabb(object_->getWorldTransform(), lo, hi);
  } else if (body_ && body_->Native() && childIndex_ >= 0) {
    const auto* compound = static_cast<const btCompoundShape*>(body_->Native()->getCollisionShape());
    // Child poses are relative to the compound: an unrotated body at x = 5 with a child at x = 1
    // puts the shape at 6.
    shape_->getAabb(body_->Native()->getWorldTransform() * compound->getChildTransform(childIndex_), lo, hi);
  } else {
    return Bounds(Owner().Position(), Vector3::Zero());
  }
  Bounds b;
  b.SetMinMax(bt::FromBt(lo), bt::FromBt(hi));
  return b;
}

}  // namespace engine
