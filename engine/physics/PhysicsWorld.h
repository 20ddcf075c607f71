#pragma once
// The rigid-body world of one live scene, on Bullet. Components find it with For(scene), which makes
// it on first use; the worlds are stepped from the runtime's fixed-step loop (PhysicsStep) through one
// physics system, and each goes with its scene. A step: pick up structural changes (bodies, colliders
// and joints enabled since the last step, shape edits), sync poses set by code, step Bullet once,
// write the bodies' poses back to their objects, then report collisions, triggers and broken joints.
// Handlers may create or destroy anything: new bodies join at the next step, destruction happens at
// the runtime's flush after this step.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Mathf.h"
#include "engine/core/Object.h"
#include "engine/core/RuntimeSystem.h"
#include "engine/core/Vector3.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsProxy.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/QueryTriggerInteraction.h"
#include "engine/physics/RaycastHit.h"

class btDiscreteDynamicsWorld;
class btCollisionObject;
class btConvexShape;

namespace engine {

class CharacterController;
class Collider;
class Joint;
class RigidBody;
class Runtime;
class WheelVehicles;
class Scene;

class PhysicsWorld : public RuntimeSystem {
 public:
  // Layers every query hits unless told otherwise: all but 2 ("ignore raycast").
  static constexpr uint32_t kDefaultRaycastLayers = ~(1u << 2);
  static constexpr uint32_t kAllLayers = ~0u;

  // The world of a live scene, made on first use (null for a scene that only stores templates).
  static PhysicsWorld* For(Scene& scene);
  // The world of a scene if it has one.
  static PhysicsWorld* Find(const Scene& scene);

  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  Scene& GetScene() const { return *scene_; }
  const PhysicsSettings& Settings() const { return settings_; }
  void SetSettings(const PhysicsSettings& settings);
  Vector3 Gravity() const { return settings_.gravity; }
  void SetGravity(const Vector3& gravity);
  void IgnoreLayerCollision(int a, int b, bool ignore = true);

  // One fixed step of `step` seconds (what the loop calls).
  void PhysicsStep(float step) override;
  uint64_t StepCount() const { return steps_; }

  // --- queries (against the poses of the last step, plus anything added since) ---
  // Nearest hit along a ray; `direction` need not be unit.
  bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
               float maxDistance = Mathf::Infinity, uint32_t layerMask = kDefaultRaycastLayers,
               QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal,
               const RigidBody* ignore = nullptr);
  // Up to `capacity` hits (one per collider, the nearest ones), sorted by distance; returns the
  // count. Allocates nothing.
  int RaycastNonAlloc(const Vector3& origin, const Vector3& direction, RaycastHit* hits, int capacity,
                      float maxDistance = Mathf::Infinity, uint32_t layerMask = kDefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal,
                      const RigidBody* ignore = nullptr);
  // Nearest hit of a sphere moved along a ray; hit.distance is how far its centre travelled.
  bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                  float maxDistance = Mathf::Infinity, uint32_t layerMask = kDefaultRaycastLayers,
                  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal,
                  const RigidBody* ignore = nullptr);

  btDiscreteDynamicsWorld* Native() const;
  // The wheel colliders of this world, grouped by vehicle; stepped before the rigid-body solver.
  WheelVehicles& Wheels();
  size_t BodyCount() const { return bodies_.size(); }

 private:
  friend class Collider;
  friend class RigidBody;
  friend class Joint;
  friend class CharacterController;
  friend class PhysicsSystem;
  struct Bullet;
  struct PairSide;
  struct Pair;
  struct RawContact;
  struct Overlap;
  template <typename Visit>
  struct CandidateCallback;

  explicit PhysicsWorld(Scene& scene);

  // Registration (components call these from OnEnable/OnDisable).
  void AddBody(RigidBody& body);
  void RemoveBody(RigidBody& body);
  void AddCollider(Collider& collider);
  void RemoveCollider(Collider& collider);
  void AddJoint(Joint& joint);
  void RemoveJoint(Joint& joint);
  // Drops every component's state (the scene goes).
  void DetachAll();

  // Structure.
  void Flush();
  void BuildBody(RigidBody& body);
  void RebuildBody(RigidBody& body);
  void ApplyBodyFields(RigidBody& body);
  void Attach(Collider& collider);
  void BuildShape(Collider& collider);
  void RefitShape(Collider& collider);
  void MakeStandalone(Collider& collider);
  void DropStandalone(Collider& collider);
  void DetachFromBody(Collider& collider);
  void AddObject(btCollisionObject& object);
  void RemoveObject(btCollisionObject& object);
  void UpdateAabb(btCollisionObject& object) const;  // in whichever tree holds it
  void RefreshProxy(PhysicsProxy& proxy, uint32_t layers);
  RigidBody* FindBodyFor(const Collider& collider) const;
  void PollChanges();

  // Step phases.
  void SyncBodiesIn(float dt);
  void SyncStandalone();
  void FollowBody(Collider& trigger) const;
  // Brings the query-only objects that follow bodies to their bodies' poses, once after they moved.
  void RefreshQueryOnly() const;
  void WriteBodiesOut();
  void CollectReports();
  void Dispatch();
  void DispatchCollision(const Pair& pair, int phase);
  void DeliverCollision(const PairSide& self, const PairSide& other, const Pair& pair, bool isA, int phase);
  void DeliverTrigger(ObjectId selfId, ObjectId otherId, bool enter);
  void CollectTargets(SceneObject* object, uint32_t hook);

  // Queries.
  float ClampDistance(const Vector3& origin, float maxDistance) const;
  bool Accepts(const Collider& c, uint32_t layerMask, bool hitTriggers, const RigidBody* ignore) const;
  bool HitTriggers(QueryTriggerInteraction q) const;
  template <typename Visit>
  void ForEachCandidate(const Vector3& from, const Vector3& to, const Vector3& halfExtent,
                        Visit&& visit) const;
  // Sweeps a convex shape for the controller: nearest hit moving against the motion.
  bool SweepConvex(const btConvexShape& shape, const Vector3& from, const Vector3& to, uint32_t layerMask,
                   const Collider* self, Vector3& normal, float& fraction, Vector3& point) const;

  Scene* scene_;
  Runtime* runtime_;
  PhysicsSettings settings_;
  std::unique_ptr<Bullet> bt_;
  std::unique_ptr<WheelVehicles> wheels_;
  std::vector<RigidBody*> bodies_;  // sorted parents first when bodies nest
  std::vector<Collider*> colliders_;
  std::vector<Joint*> joints_;
  bool dirty_ = false;
  bool bodiesNest_ = false;
  bool stepping_ = false;
  mutable bool queryFollowersStale_ = false;
  bool dispatching_ = false;
  bool dead_ = false;
  uint64_t steps_ = 0;

  // Reports: this step's and the previous step's, sorted by key; reused storage.
  std::vector<Pair> pairs_;
  std::vector<Pair> previousPairs_;
  std::vector<RawContact> contacts_;
  std::vector<Overlap> overlaps_;
  std::vector<Overlap> previousOverlaps_;
  std::vector<ObjectId> targets_;
  std::vector<ObjectId> broken_;
  Collision report_;
};

}  // namespace engine
