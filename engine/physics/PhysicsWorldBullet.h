#pragma once
// Internal to the physics layer: the Bullet objects behind one PhysicsWorld, the report records and
// what the world's files share.
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsProxy.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

inline PhysicsProxy* ProxyOf(const btCollisionObject* object) {
  return object ? static_cast<PhysicsProxy*>(object->getUserPointer()) : nullptr;
}

// Reports go out in the order the objects were made, the same on every run of a scene: by slot index
// they would follow the slots freed by whatever was unloaded before. For live objects only.
inline bool IdLess(ObjectId a, ObjectId b) { return Object::Serial(a) < Object::Serial(b); }

// Pose of `child` in the unscaled frame of `base`.
inline void RelativePose(const SceneObject& base, const SceneObject& child, Vector3& p, Quaternion& r) {
  const Quaternion inv = Quaternion::Inverse(base.Rotation());
  p = inv * (child.Position() - base.Position());
  r = inv * child.Rotation();
}

// Decides which broadphase pairs Bullet goes on to test: the layer matrix, the body a collider
// belongs to, and that two things that never move do not meet.
struct OverlapFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

// Box against box where one side is a trigger: only whether they overlap is reported, so a
// separating-axis test stands in for the full contact clipping; solid pairs keep Bullet's own.
struct TriggerAwareBoxBoxCreateFunc : btCollisionAlgorithmCreateFunc {
  btCollisionAlgorithmCreateFunc* solid = nullptr;
  btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
                                                 const btCollisionObjectWrapper* w0,
                                                 const btCollisionObjectWrapper* w1) override;
};

// The query tree never makes pairs.
struct NoPairs : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy*, btBroadphaseProxy*) const override { return false; }
};

struct PhysicsWorld::Bullet {
  Bullet();
  TriggerAwareBoxBoxCreateFunc boxBox;  // outlives the dispatcher that points at it
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  OverlapFilter filter;
  // Objects on a layer that meets no layer (a vehicle's detection box): only rays and sweeps look
  // for them, so they stay out of the pair search and the step's refits; their boxes are brought up
  // to date when a query comes.
  btDbvtBroadphase queries;
  NoPairs noPairs;
  btEmptyShape empty;  // bodies without colliders
  // Shapes replaced since the last flush; Bullet may still point at them until the bodies rebuild.
  std::vector<std::unique_ptr<btCollisionShape>> retired;
};

struct PhysicsWorld::PairSide {
  ObjectId owner;     // the body, or the collider of a static side
  uint64_t serial;    // the owner's Object::Serial: what the pairs sort by
  ObjectId body;      // none for a static side
  ObjectId collider;  // the side's first collider in contact
  Vector3 velocity;   // linear, before the step
};

// One manifold's worth of contact between two owners; several in a row with the same owners make
// one reported pair.
struct PhysicsWorld::Pair {
  PairSide a, b;  // a.owner sorts before b.owner
  Vector3 impulseOnA;
  uint32_t firstContact = 0;
  uint32_t contactCount = 0;
  bool awake = true;
};

struct PhysicsWorld::RawContact {
  Vector3 point;
  Vector3 normalOnA;  // from b towards a
  float separation;
  ObjectId colliderA, colliderB;
};

struct PhysicsWorld::Overlap {
  ObjectId x, y;    // two colliders, x sorting first; at least one is a trigger
  uint64_t sx, sy;  // their Object::Serial, taken while both live
};

// Contacts closer than this count as touching (Bullet keeps points a little apart too).
constexpr float kContactOffset = 0.01f;

}  // namespace engine
