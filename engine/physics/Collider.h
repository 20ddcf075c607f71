#pragma once
// Base of the shapes things collide with. A collider with an enabled RigidBody on its object or an
// ancestor belongs to the nearest such body (a child of its compound shape, following the collider's
// pose relative to the body); one with no body above is static. Triggers report overlaps
// (OnTriggerEnter/Exit) and never push. The shape scales with the object's lossy scale. Field
// changes, scale changes and mesh edits are picked up at the next physics step.
#include <memory>

#include "engine/core/Bounds.h"
#include "engine/core/Component.h"
#include "engine/core/Quaternion.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Vector3.h"
#include "engine/physics/PhysicsProxy.h"

class btCollisionShape;
class btCollisionObject;

namespace engine {

class PhysicsWorld;
class RigidBody;

class Collider : public Component {
 public:
  bool isTrigger = false;
  // A physic material in two numbers; each pair in contact uses the average of its two colliders.
  float friction = 0.6f;
  float bounciness = 0.0f;

  static void Describe(TypeBuilder<Collider>& t) {
    t.Field("isTrigger", &Collider::isTrigger);
    t.Field("friction", &Collider::friction);
    t.Field("bounciness", &Collider::bounciness);
  }

  Collider();
  ~Collider() override;

  // The body this collider belongs to, or null for a static collider (or one not in a world yet).
  RigidBody* AttachedRigidbody() const { return body_; }
  PhysicsWorld* World() const { return world_; }
  // World-space box around the shape; a zero box at the object when the collider is not simulated.
  Bounds GetBounds() const;
  const btCollisionShape* NativeShape() const { return shape_.get(); }

  void OnEnable() override;
  void OnDisable() override;

 protected:
  // The Bullet shape for the given world scale and the volume it encloses (for mass distribution),
  // or null when it cannot be built (the reason is logged).
  virtual std::unique_ptr<btCollisionShape> BuildShape(const Vector3& scale, float& volume) = 0;
  // Whether the designer fields differ from those the current shape was built from.
  virtual bool ShapeOutdated() const = 0;
  // The shape's offset inside the object, in the object's local (scaled) space.
  virtual Vector3 ShapeCenter() const = 0;
  // Triangle meshes: only static or kinematic objects may use them.
  virtual bool IsConcave() const { return false; }
  virtual bool IsController() const { return false; }
  // Brings an outdated shape up to date without replacing it (same topology, same scale), so the body
  // keeps its compound, mass properties and contacts. False when only a full rebuild will do.
  virtual bool UpdateShapeInPlace(btCollisionShape& /*shape*/) { return false; }

 private:
  friend class PhysicsWorld;
  friend class CharacterController;

  PhysicsWorld* world_ = nullptr;
  RigidBody* body_ = nullptr;                  // attached body (its compound, or followed as a trigger)
  std::unique_ptr<btCollisionShape> shape_;    // null until built or when it cannot be built
  std::unique_ptr<btCollisionObject> object_;  // standalone: static colliders, triggers, controllers
  PhysicsProxy proxy_;
  Vector3 builtScale_ = Vector3::One();
  float volume_ = 0;
  int childIndex_ = -1;  // in the body's compound
  int layer_ = 0;
  bool builtTrigger_ = false;
  bool registered_ = false;
  bool needsAttach_ = false;
  bool needsShape_ = false;
  bool concaveRefused_ = false;  // logged once
  // Pose relative to the attached body's object (children) or in the world (standalone).
  Vector3 poseP_;
  Quaternion poseR_;
};

}  // namespace engine
