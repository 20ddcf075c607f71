/*
 * Simulates one scene's physics with Bullet and keeps Bullet's objects in line with the scene's
 * components. Adding or changing a component mostly sets flags, while removal detaches at once;
 * Flush then builds what is flagged in a fixed order: bodies, collider attachment, shapes,
 * compounds, joints. A step polls for changed fields, flushes, copies object poses in, solves,
 * writes body poses out, and last gathers and dispatches reports. PhysicsSystem owns the worlds
 * and puts off deleting a dead one while any is busy. Replaced shapes wait in a retired list until
 * Bullet's objects have let go of them.
 */
#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsWorldBullet.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WheelVehicles.h"

namespace engine {

using bt::FromBt;
using bt::Pose;
using bt::ToBt;

// --- the system that owns and steps the worlds -------------------------------------------------------

// One per process, registered with each runtime that uses physics. It owns the worlds (one per live
// scene) and steps those of the running runtime; a world goes when its scene unloads. Owning them here
// rather than registering each world keeps the runtime's system list untouched while scenes come and go
// in the middle of a step.
class PhysicsSystem : public RuntimeSystem {
 public:
  static PhysicsSystem& Get() {
    static PhysicsSystem* system = new PhysicsSystem;  // never destroyed: a runtime may outlive statics
    return *system;
  }

  PhysicsWorld* Find(const Scene& scene) const {
    for (const auto& w : worlds_)
      if (w && !w->dead_ && w->scene_ == &scene) return w.get();
    return nullptr;
  }

  PhysicsWorld* For(Scene& scene) {
    if (!scene.IsLive()) return nullptr;
    Runtime& runtime = scene.GetRuntime();
    runtime.AddSystem(this);  // once per runtime; a no-op after
    for (auto& w : worlds_) {
      if (!w || w->dead_ || w->scene_ != &scene) continue;
      if (w->runtime_ == &runtime) return w.get();
      // Left over from a runtime that is gone (its scene's memory was reused): it holds nothing.
      w->dead_ = true;
    }
    // Appended before Compact, so the new world is the last element; it is not dead, so erasing
    // others leaves it at the back and the return is valid.
    worlds_.push_back(std::unique_ptr<PhysicsWorld>(new PhysicsWorld(scene)));
    Compact();
    return worlds_.back().get();
  }

  void PhysicsStep(float step) override {
    Runtime* runtime = Runtime::Current();
    ++iterating_;
    // Indexed rather than by iterator because a step can create worlds (PollChanges calls For) and
    // grow the vector. A world added meanwhile is reached in the same pass, and iterating_ keeps
    // Compact from shifting the elements.
    for (size_t i = 0; i < worlds_.size(); ++i) {
      PhysicsWorld* w = worlds_[i].get();
      if (w && !w->dead_ && w->runtime_ == runtime) w->PhysicsStep(step);
    }
    --iterating_;
    Compact();
  }

  void SceneUnloading(Scene& scene) override {
    for (auto& w : worlds_) {
      if (!w || w->scene_ != &scene || w->dead_) continue;
      // DetachAll writes to the scene's components, so it cannot wait for the deletion of the
      // world, which Compact may put off.
      w->DetachAll();
      w->dead_ = true;
    }
    Compact();
  }

 private:
  // Deletes dead worlds unless one of them is busy further up the stack.
  void Compact() {
    if (iterating_ > 0) return;
    for (const auto& w : worlds_)
      if (w && w->dead_ && (w->stepping_ || w->dispatching_)) return;
    std::erase_if(worlds_, [](const auto& w) { return !w || w->dead_; });
  }

  std::vector<std::unique_ptr<PhysicsWorld>> worlds_;
  int iterating_ = 0;
};

PhysicsWorld* PhysicsWorld::For(Scene& scene) { return PhysicsSystem::Get().For(scene); }
PhysicsWorld* PhysicsWorld::Find(const Scene& scene) { return PhysicsSystem::Get().Find(scene); }

// --- Bullet callbacks ------------------------------------------------------------------------------

namespace {

Collider* ColliderOfShape(const btCollisionShape* shape) {
  return shape ? static_cast<Collider*>(shape->getUserPointer()) : nullptr;
}

// The collider a contact belongs to: the nearest shape up the wrapper chain that carries one (a
// triangle of a mesh, a child of a compound), else the standalone object's collider.
Collider* ColliderOfWrapper(const btCollisionObjectWrapper* w) {
  // Taken before the loop, which leaves `w` null when no shape up the chain carries a collider.
  const btCollisionObject* object = w ? w->getCollisionObject() : nullptr;
  for (; w; w = w->m_parent)
    if (Collider* c = ColliderOfShape(w->getCollisionShape())) return c;
  PhysicsProxy* p = ProxyOf(object);
  return p ? p->collider : nullptr;
}

void Encode(const Collider* c, int& part, int& index) {
  const ObjectId id = c ? c->Id() : ObjectId{};
  part = static_cast<int>(id.index);
  index = static_cast<int>(id.generation);
}

// Every contact point Bullet adds passes here (all our objects ask for it): the material pair is
// combined by averaging, and the two colliders are written into the point so reports can name them.
bool OnContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                    const btCollisionObjectWrapper* w1, int, int) {
  const Collider* c0 = ColliderOfWrapper(w0);
  const Collider* c1 = ColliderOfWrapper(w1);
  if (c0 && c1) {
    // Frictions of 0.2 and 0.6 combine to 0.4. When either collider is unknown, the values Bullet
    // has already combined stay.
    cp.m_combinedFriction = 0.5f * (c0->friction + c1->friction);
    cp.m_combinedRestitution = 0.5f * (c0->bounciness + c1->bounciness);
  }
  Encode(c0, cp.m_partId0, cp.m_index0);
  Encode(c1, cp.m_partId1, cp.m_index1);
  return true;
}

// Children of a compound meet only when their own layers collide.
bool ChildPairAllowed(const btCollisionShape* s0, const btCollisionShape* s1) {
  const Collider* c0 = ColliderOfShape(s0);
  const Collider* c1 = ColliderOfShape(s1);
  // Unknown children are let through: the whole-object filter has already accepted the pair, and
  // this test can only narrow it.
  if (!c0 || !c1 || !c0->World()) return true;
  return c0->World()->Settings().LayersCollide(c0->Owner().Layer(), c1->Owner().Layer());
}

// Asked about pairs without a dynamic body. Kinematic bodies, controllers and triggers carried by
// a body count as moving; static colliders and standalone triggers do not.
bool Moves(const PhysicsProxy& p) {
  return p.kind == PhysicsProxy::Kind::Body || p.kind == PhysicsProxy::Kind::Controller || p.onBody;
}

}  // namespace

// Decides which objects are paired in the broadphase at all. Objects with the same owner, such as
// a body and its own triggers, do not meet. A pair with a dynamic body passes on layers alone.
// Otherwise a trigger must be involved together with something that moves: a kinematic body in a
// static trigger passes, a kinematic body against a static collider does not.
bool OverlapFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  const PhysicsProxy* a = ProxyOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
  const PhysicsProxy* b = ProxyOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
  if (!a || !b) return false;
  if (a->owner && a->owner == b->owner) return false;
  // One direction is enough because the layer matrix is symmetric. For a body with several layers
  // both values are unions, so this accepts the pair if any two layers collide, and
  // ChildPairAllowed sorts out the single children.
  if ((a->layers & b->collidesWith) == 0) return false;
  if (a->dynamic || b->dynamic) return true;
  // Nothing dynamic: only a trigger meeting something that moves is of interest.
  const bool trigger = a->kind == PhysicsProxy::Kind::Trigger || b->kind == PhysicsProxy::Kind::Trigger;
  return trigger && (Moves(*a) || Moves(*b));
}

namespace {

// Whether two boxes (half extents with margin, as Bullet's box test uses them) overlap, by the 15
// separating axes; `depth` is the least overlap along the face axes.
bool BoxesOverlap(const btVector3& ha, const btTransform& ta, const btVector3& hb, const btTransform& tb,
                  float& depth) {
  constexpr float kParallel = 1e-6f;  // keeps near-parallel edge axes from reading as separating
  const btMatrix3x3& A = ta.getBasis();
  const btMatrix3x3& B = tb.getBasis();
  const btVector3 d = tb.getOrigin() - ta.getOrigin();
  // R[i][j] is the cosine between axis i of the first box and axis j of the second, and t is the
  // centre offset in the first box's frame. Working in that frame keeps the projections below to
  // short sums.
  float R[3][3], AbsR[3][3], t[3];
  for (int i = 0; i < 3; ++i) {
    const btVector3 ai = A.getColumn(i);
    t[i] = ai.dot(d);
    for (int j = 0; j < 3; ++j) {
      R[i][j] = ai.dot(B.getColumn(j));
      AbsR[i][j] = std::fabs(R[i][j]) + kParallel;
    }
  }
  depth = BT_LARGE_FLOAT;
  for (int i = 0; i < 3; ++i) {
    // Projects both boxes on a face axis of the first. Aligned boxes of half extent 1 with centres
    // 1.5 apart give 1 + 1 - 1.5 = 0.5 of overlap; at 2.5 apart the gap is -0.5 and the boxes are
    // separate.
    const float rb = hb[0] * AbsR[i][0] + hb[1] * AbsR[i][1] + hb[2] * AbsR[i][2];
    const float gap = ha[i] + rb - std::fabs(t[i]);
    if (gap < 0) return false;
    depth = std::min(depth, gap);
  }
  for (int j = 0; j < 3; ++j) {
    const float ra = ha[0] * AbsR[0][j] + ha[1] * AbsR[1][j] + ha[2] * AbsR[2][j];
    const float gap = ra + hb[j] - std::fabs(t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j]);
    if (gap < 0) return false;
    depth = std::min(depth, gap);
  }
  // The axes are cross products of one edge from each box. They are not of unit length in general,
  // so the overlap along them is no distance: they can rule a contact out but stay out of `depth`.
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      const float ra = ha[i1] * AbsR[i2][j] + ha[i2] * AbsR[i1][j];
      const float rb = hb[j1] * AbsR[i][j2] + hb[j2] * AbsR[i][j1];
      if (std::fabs(t[i2] * R[i1][j] - t[i1] * R[i2][j]) > ra + rb) return false;
    }
  }
  return true;
}

// Bullet algorithm for box pairs in which at least one side is a trigger. The solver needs no
// contact area from such a pair, so a single point marks the overlap. The manifold is taken from
// the dispatcher in the constructor, if the dispatcher wants the pair tested, and given back in
// the destructor; without one the pair is skipped.
class TriggerBoxBoxAlgorithm : public btActivatingCollisionAlgorithm {
 public:
  TriggerBoxBoxAlgorithm(const btCollisionAlgorithmConstructionInfo& info, const btCollisionObjectWrapper* w0,
                         const btCollisionObjectWrapper* w1)
      : btActivatingCollisionAlgorithm(info, w0, w1) {
    if (m_dispatcher->needsCollision(w0->getCollisionObject(), w1->getCollisionObject()))
      manifold_ = m_dispatcher->getNewManifold(w0->getCollisionObject(), w1->getCollisionObject());
  }
  ~TriggerBoxBoxAlgorithm() override {
    if (manifold_) m_dispatcher->releaseManifold(manifold_);
  }

  // One point while the boxes overlap, none once they part.
  void processCollision(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1,
                        const btDispatcherInfo&, btManifoldResult* result) override {
    if (!manifold_) return;
    result->setPersistentManifold(manifold_);
    const auto* a = static_cast<const btBoxShape*>(w0->getCollisionShape());
    const auto* b = static_cast<const btBoxShape*>(w1->getCollisionShape());
    const btTransform& ta = w0->getWorldTransform();
    const btTransform& tb = w1->getWorldTransform();
    float depth = 0;
    if (!BoxesOverlap(a->getHalfExtentsWithMargin(), ta, b->getHalfExtentsWithMargin(), tb, depth)) {
      manifold_->clearManifold();
      return;
    }
    btVector3 normal = ta.getOrigin() - tb.getOrigin();  // on b, towards a
    // Boxes with coincident centres give no direction to normalise, so up is used.
    normal = normal.fuzzyZero() ? btVector3(0, 1, 0) : normal.normalized();
    const btVector3 middle = (ta.getOrigin() + tb.getOrigin()) * 0.5f;
    // The manifold may hold the two objects in the opposite order to the wrappers. Then the A and
    // B sides would be swapped, so the point is made anew instead.
    if (manifold_->getNumContacts() == 1 && manifold_->getBody0() == w0->getCollisionObject()) {
      // Still overlapping: the point keeps the colliders it was tagged with and follows the boxes.
      btManifoldPoint& pt = manifold_->getContactPoint(0);
      pt.m_normalWorldOnB = normal;
      pt.m_positionWorldOnB = middle;
      // With depth 0.5 and an upward normal, A's point lies 0.5 below B's. The local points are
      // refreshed too, since Bullet recomputes the world positions from them when it refreshes a
      // manifold.
      pt.m_positionWorldOnA = middle - normal * depth;
      pt.m_localPointA = ta.invXform(pt.m_positionWorldOnA);
      pt.m_localPointB = tb.invXform(middle);
      pt.setDistance(-depth);
      return;
    }
    manifold_->clearManifold();
    // Adding a point goes through OnContactAdded, which tags it with the two colliders; the
    // negative distance tells Bullet that the boxes overlap.
    result->addContactPoint(normal, middle, -depth);
  }
  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                 btManifoldResult*) override {
    return 1;
  }
  void getAllContactManifolds(btManifoldArray& manifolds) override {
    if (manifold_) manifolds.push_back(manifold_);
  }

 private:
  btPersistentManifold* manifold_ = nullptr;
};

}  // namespace

btCollisionAlgorithm* TriggerAwareBoxBoxCreateFunc::CreateCollisionAlgorithm(
    btCollisionAlgorithmConstructionInfo& info, const btCollisionObjectWrapper* w0,
    const btCollisionObjectWrapper* w1) {
  // Two solid boxes need Bullet's full manifold to rest on each other, so just the pairs with a
  // non-responding side take the cheap algorithm.
  const bool trigger =
      !w0->getCollisionObject()->hasContactResponse() || !w1->getCollisionObject()->hasContactResponse();
  if (!trigger) return solid->CreateCollisionAlgorithm(info, w0, w1);
  // The memory comes from the dispatcher and is constructed in place, because Bullet itself
  // destroys algorithms and gives their memory back through the dispatcher.
  void* memory = info.m_dispatcher1->allocateCollisionAlgorithm(sizeof(TriggerBoxBoxAlgorithm));
  return new (memory) TriggerBoxBoxAlgorithm(info, w0, w1);
}

PhysicsWorld::Bullet::Bullet() {
  // boxBox takes over box pairs in the dispatcher and hands solid ones on to the stock function
  // kept in `solid`, which must be set before the first pair is made.
  boxBox.solid = config.getCollisionAlgorithmCreateFunc(BOX_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE);
  dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &boxBox);
  broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
  broadphase.m_deferedcollide = true;
  queries.m_deferedcollide = true;
  queries.getOverlappingPairCache()->setOverlapFilterCallback(&noPairs);
  // These three hooks are Bullet globals shared by all worlds in the process. Each world sets the
  // same functions, so making another one changes nothing, and the hooks reach a world through the
  // colliders.
  gContactAddedCallback = &OnContactAdded;
  gCompoundChildShapePairCallback = &ChildPairAllowed;
  gCompoundCompoundChildShapePairCallback = &ChildPairAllowed;
}

// --- the world -------------------------------------------------------------------------------------

namespace {
constexpr float kLinearSleep = 0.1f;   // m/s
constexpr float kAngularSleep = 0.1f;  // rad/s

int Depth(const SceneObject& o) {
  int d = 0;
  for (const SceneObject* p = o.Parent(); p; p = p->Parent()) ++d;
  return d;
}

// An object counts as below itself, which covers a collider on the body's own object.
bool IsBelow(const SceneObject& child, const SceneObject& ancestor) {
  for (const SceneObject* o = &child; o; o = o->Parent())
    if (o == &ancestor) return true;
  return false;
}

// Pose of `child` in the unscaled frame of `base`.
void RelativePose(const SceneObject& base, const SceneObject& child, Vector3& p, Quaternion& r) {
  // The base's scale is not divided out: a child at local distance 1 under a base scaled by 2 is 2
  // units away in world space, and p says 2. Bullet poses carry no scale.
  const Quaternion inv = Quaternion::Inverse(base.Rotation());
  p = inv * (child.Position() - base.Position());
  r = inv * child.Rotation();
}
}  // namespace

PhysicsWorld::PhysicsWorld(Scene& scene)
    : scene_(&scene),
      runtime_(&scene.GetRuntime()),
      settings_(PhysicsSettings::Project()),
      bt_(std::make_unique<Bullet>()) {
  bt_->world.setGravity(ToBt(settings_.gravity));
  pairs_.reserve(64);
  previousPairs_.reserve(64);
  contacts_.reserve(256);
  overlaps_.reserve(32);
  previousOverlaps_.reserve(32);
  targets_.reserve(16);
}

PhysicsWorld::~PhysicsWorld() { DetachAll(); }

btDiscreteDynamicsWorld* PhysicsWorld::Native() const { return &bt_->world; }

void PhysicsWorld::SetSettings(const PhysicsSettings& settings) {
  settings_ = settings;
  bt_->world.setGravity(ToBt(settings_.gravity));
  // Re-pair everything under the new matrix: bodies rebuild, standalone objects are placed anew.
  for (RigidBody* rb : bodies_) rb->needsRebuild_ = rb->body_ != nullptr;
  for (Collider* c : colliders_) {
    DropStandalone(*c);
    // With its object dropped, Attach sees a standalone collider or trigger as not placed and
    // makes it again although body and layer are unchanged. A solid collider on a body passes
    // Attach untouched and is renewed by the body's rebuild.
    c->needsAttach_ = true;
  }
  dirty_ = true;
}

void PhysicsWorld::SetGravity(const Vector3& gravity) {
  settings_.gravity = gravity;
  bt_->world.setGravity(ToBt(gravity));
  for (RigidBody* rb : bodies_)
    if (rb->body_ && rb->useGravity) rb->body_->activate(true);
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  PhysicsSettings s = settings_;
  s.IgnoreLayerCollision(a, b, ignore);
  SetSettings(s);
}

// --- registration ------------------------------------------------------------------------------------

void PhysicsWorld::AddBody(RigidBody& rb) {
  // The native body is not made here but at the next Flush; until then body_ is null, which the
  // loops over bodies_ allow for.
  if (rb.registered_) return;
  rb.registered_ = true;
  rb.world_ = this;
  bodies_.push_back(&rb);
  // Colliders below may now belong to it.
  std::vector<Collider*> below;
  rb.Owner().GetComponentsInChildren<Collider>(below, true);
  for (Collider* c : below)
    if (c->world_ == this) c->needsAttach_ = true;
  // Joints not built so far may have been waiting for this body, so they get another try.
  for (Joint* j : joints_) j->needsBuild_ = j->needsBuild_ || !j->IsBuilt();
  dirty_ = true;
}

void PhysicsWorld::RemoveBody(RigidBody& rb) {
  if (!rb.registered_) return;
  // Joints holding it let go first: their constraint points at the body.
  for (Joint* j : joints_) {
    if (j->ownBody_ == &rb || j->otherBody_ == &rb) {
      j->Release();
      j->needsBuild_ = true;
    }
  }
  for (Collider* c : rb.colliders_) {
    // Colliders outlive the body: each loses its tie to it and is flagged, so the next Flush finds
    // it another body further up or places it alone in the world.
    DropStandalone(*c);
    if (c->childIndex_ >= 0) c->childIndex_ = -1;
    c->body_ = nullptr;
    c->needsAttach_ = true;
  }
  rb.colliders_.clear();
  if (rb.body_) {
    if (rb.body_->isInWorld()) bt_->world.removeRigidBody(rb.body_.get());
    // Keep what the body was doing, in case it comes back.
    rb.velocity_ = FromBt(rb.body_->getLinearVelocity());
    rb.angularVelocity_ = FromBt(rb.body_->getAngularVelocity());
    rb.body_.reset();
  }
  if (rb.shape_) bt_->retired.push_back(std::move(rb.shape_));
  std::erase(bodies_, &rb);
  rb.registered_ = false;
  rb.world_ = nullptr;
  rb.appliedMass_ = -1;
  dirty_ = true;
}

void PhysicsWorld::AddCollider(Collider& c) {
  if (c.registered_) return;
  c.registered_ = true;
  c.world_ = this;
  c.needsAttach_ = true;
  c.needsShape_ = true;
  c.layer_ = c.Owner().Layer();
  colliders_.push_back(&c);
  dirty_ = true;
}

void PhysicsWorld::RemoveCollider(Collider& c) {
  if (!c.registered_) return;
  DetachFromBody(c);
  DropStandalone(c);
  if (c.shape_) {
    // A body's old compound can still hold this shape until it is rebuilt, so the shape stays
    // alive in `retired`, and its cleared pointer keeps ColliderOfShape from handing out a removed
    // collider.
    c.shape_->setUserPointer(nullptr);
    bt_->retired.push_back(std::move(c.shape_));
  }
  std::erase(colliders_, &c);
  c.registered_ = false;
  c.world_ = nullptr;
  dirty_ = true;
}

void PhysicsWorld::AddJoint(Joint& j) {
  if (j.registered_) return;
  j.registered_ = true;
  j.world_ = this;
  j.needsBuild_ = true;
  joints_.push_back(&j);
  dirty_ = true;
}

void PhysicsWorld::RemoveJoint(Joint& j) {
  if (!j.registered_) return;
  j.Release();
  std::erase(joints_, &j);
  j.registered_ = false;
  j.world_ = nullptr;
}

void PhysicsWorld::DetachAll() {
  // Copies: removal edits the lists.
  const std::vector<Joint*> joints = joints_;
  // Joints go first, as their constraints point at bodies, then the colliders, then the bodies
  // they hang on. After that no object of this world uses the retired shapes, so they can be freed
  // at once.
  for (Joint* j : joints) RemoveJoint(*j);
  const std::vector<Collider*> colliders = colliders_;
  for (Collider* c : colliders) RemoveCollider(*c);
  const std::vector<RigidBody*> bodies = bodies_;
  for (RigidBody* rb : bodies) RemoveBody(*rb);
  bt_->retired.clear();
  if (dispatching_) return;  // the dispatch in progress stops at once (dead_) and owns these lists
  pairs_.clear();
  previousPairs_.clear();
  overlaps_.clear();
  previousOverlaps_.clear();
}

// --- structure -------------------------------------------------------------------------------------

RigidBody* PhysicsWorld::FindBodyFor(const Collider& c) const {
  // Starts at the collider's own object and goes up, so the nearest body wins. Bodies that are
  // unregistered or belong to another world are passed over and the search continues.
  for (const SceneObject* o = &c.Owner(); o; o = o->Parent()) {
    for (size_t i = 0; i < o->ComponentCount(); ++i) {
      auto* rb = dynamic_cast<RigidBody*>(o->ComponentAt(i));
      if (rb && rb->registered_ && rb->world_ == this) return rb;
    }
  }
  return nullptr;
}

namespace {
void ObjectAabb(const btCollisionObject& object, btVector3& lo, btVector3& hi) {
  object.getCollisionShape()->getAabb(object.getWorldTransform(), lo, hi);
}
}  // namespace

void PhysicsWorld::AddObject(btCollisionObject& object) {
  auto* p = ProxyOf(&object);
  // Query-only objects go into a separate broadphase and stay unknown to the Bullet world, so a
  // step spends nothing on pairing them.
  if (p && p->queryOnly) {
    btVector3 lo, hi;
    ObjectAabb(object, lo, hi);
    object.setBroadphaseHandle(bt_->queries.createProxy(lo, hi, object.getCollisionShape()->getShapeType(),
                                                        &object, btBroadphaseProxy::DefaultFilter,
                                                        btBroadphaseProxy::AllFilter, &bt_->dispatcher));
    return;
  }
  bt_->world.addCollisionObject(&object);
  // Static things never need testing against sleeping bodies; active ones do.
  if (p && (p->kind == PhysicsProxy::Kind::Static || (p->kind == PhysicsProxy::Kind::Trigger && !p->onBody)))
    object.forceActivationState(ISLAND_SLEEPING);
}

void PhysicsWorld::RemoveObject(btCollisionObject& object) {
  btBroadphaseProxy* handle = object.getBroadphaseHandle();
  if (!handle) return;
  const PhysicsProxy* p = ProxyOf(&object);
  if (p && p->queryOnly) {
    bt_->queries.destroyProxy(handle, &bt_->dispatcher);
    object.setBroadphaseHandle(nullptr);
    return;
  }
  bt_->world.removeCollisionObject(&object);
}

void PhysicsWorld::UpdateAabb(btCollisionObject& object) const {
  btBroadphaseProxy* handle = object.getBroadphaseHandle();
  if (!handle) return;
  const PhysicsProxy* p = ProxyOf(&object);
  if (p && p->queryOnly) {
    btVector3 lo, hi;
    ObjectAabb(object, lo, hi);
    bt_->queries.setAabb(handle, lo, hi, &bt_->dispatcher);
  } else {
    bt_->world.updateSingleAabb(&object);
  }
}

void PhysicsWorld::RefreshQueryOnly() const {
  // SyncBodiesIn marks query-only triggers on bodies as stale instead of moving them in each step.
  // They are moved here when their poses are needed, and further calls return at once until the
  // next step marks them again.
  if (!queryFollowersStale_) return;
  queryFollowersStale_ = false;
  for (RigidBody* rb : bodies_)
    for (Collider* c : rb->colliders_)
      if (c->builtTrigger_ && c->object_ && c->proxy_.queryOnly) FollowBody(*c);
}

void PhysicsWorld::RefreshProxy(PhysicsProxy& proxy, uint32_t layers) {
  proxy.layers = layers;
  proxy.collidesWith = 0;
  // For layers 8 and 9 the result is the union of rows 8 and 9, so a layer ignored by 8 alone is
  // still in it.
  for (int l = 0; l < PhysicsSettings::kLayerCount; ++l)
    if (layers & (1u << l)) proxy.collidesWith |= settings_.CollisionMask(l);
}

void PhysicsWorld::DetachFromBody(Collider& c) {
  if (!c.body_) return;
  std::erase(c.body_->colliders_, &c);
  // Triggers are separate objects and not children of the compound, so losing one leaves the
  // body's shape and mass as they are.
  if (!c.builtTrigger_) c.body_->needsRebuild_ = true;
  c.body_ = nullptr;
  c.childIndex_ = -1;
  dirty_ = true;
}

void PhysicsWorld::DropStandalone(Collider& c) {
  if (!c.object_) return;
  RemoveObject(*c.object_);
  c.object_.reset();
}

void PhysicsWorld::BuildShape(Collider& c) {
  c.needsShape_ = false;
  // Out of the world first: its pairs were made with the old shape.
  DropStandalone(c);
  const Vector3 scale = c.Owner().LossyScale();
  float volume = 0;
  std::unique_ptr<btCollisionShape> shape = c.BuildShape(scale, volume);
  if (shape) shape->setUserPointer(&c);
  if (c.shape_) {
    c.shape_->setUserPointer(nullptr);
    bt_->retired.push_back(std::move(c.shape_));
  }
  c.shape_ = std::move(shape);
  c.builtScale_ = scale;
  c.volume_ = volume;
  // A solid collider on a body lives in the compound, which keeps the old shape until RebuildBody;
  // the others get an object of their own straight away. A null shape leaves the collider
  // unplaced.
  if (c.body_ && !c.builtTrigger_) c.body_->needsRebuild_ = true;
  if ((!c.body_ || c.builtTrigger_) && c.shape_) MakeStandalone(c);
}

void PhysicsWorld::MakeStandalone(Collider& c) {
  // The old object goes before the proxy is overwritten below, since RemoveObject reads queryOnly
  // from that proxy to pick the broadphase the object was put in.
  DropStandalone(c);
  if (!c.shape_) return;
  c.object_ = std::make_unique<btCollisionObject>();
  btCollisionObject& o = *c.object_;
  o.setCollisionShape(c.shape_.get());
  PhysicsProxy& p = c.proxy_;
  p = PhysicsProxy{};
  p.collider = &c;
  p.body = c.body_;
  p.owner = c.body_;
  int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  if (c.IsController()) {
    p.kind = PhysicsProxy::Kind::Controller;
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  } else if (c.builtTrigger_) {
    p.kind = PhysicsProxy::Kind::Trigger;
    p.onBody = c.body_ != nullptr;
    flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE |
             (p.onBody ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT);
  } else {
    p.kind = PhysicsProxy::Kind::Static;
    flags |= btCollisionObject::CF_STATIC_OBJECT;
  }
  o.setCollisionFlags(flags);
  o.setUserPointer(&p);
  o.setFriction(c.friction);
  o.setRestitution(c.bounciness);
  c.layer_ = c.Owner().Layer();
  RefreshProxy(p, 1u << c.layer_);
  // A collider whose layer collides with nothing can form no pair, so only queries need it. A
  // controller is kept in the main world regardless.
  p.queryOnly = p.kind != PhysicsProxy::Kind::Controller && p.collidesWith == 0;
  // Pose now, so queries made before the next step see it.
  if (c.body_) {
    FollowBody(c);
  } else {
    const SceneObject& so = c.Owner();
    c.poseP_ = so.Position();
    c.poseR_ = so.Rotation();
    const Vector3 offset = c.poseR_ * Vector3::Scale(so.LossyScale(), c.ShapeCenter());
    // A controller's capsule stays upright whatever its object's rotation.
    o.setWorldTransform(Pose(c.poseP_ + offset, c.IsController() ? Quaternion::Identity() : c.poseR_));
  }
  if (p.kind == PhysicsProxy::Kind::Controller) o.forceActivationState(DISABLE_DEACTIVATION);
  AddObject(o);
}

void PhysicsWorld::Attach(Collider& c) {
  c.needsAttach_ = false;
  RigidBody* target = c.IsController() ? nullptr : FindBodyFor(c);
  const bool trigger = c.isTrigger && !c.IsController();
  // A solid collider on a body counts as placed without an object, because RebuildBody puts it
  // into the compound; a trigger or a collider without a body needs one.
  const bool placed = c.body_ ? (c.builtTrigger_ ? c.object_ != nullptr : true) : c.object_ != nullptr;
  const bool layerSame = c.layer_ == c.Owner().Layer();
  if (target == c.body_ && trigger == c.builtTrigger_ && placed && layerSame && c.shape_ && !c.needsShape_)
    return;
  DetachFromBody(c);
  DropStandalone(c);
  c.body_ = target;
  // Records how the collider is placed now, as opposed to the isTrigger field, which may change at
  // any time; PollChanges compares the two. BuildShape goes by this value, so it is set first.
  c.builtTrigger_ = trigger;
  c.layer_ = c.Owner().Layer();
  c.concaveRefused_ = false;
  if (target) {
    target->colliders_.push_back(&c);
    if (!trigger) target->needsRebuild_ = true;
  }
  if (!c.shape_ || c.needsShape_) {
    BuildShape(c);  // places a standalone object too
  } else if (!target || trigger) {
    MakeStandalone(c);
  }
}

void PhysicsWorld::BuildBody(RigidBody& rb) {
  // Mass zero is how Bullet marks a body that forces do not move, so a kinematic body gets 0 while
  // a dynamic one is held at 1e-7 or more.
  btRigidBody::btRigidBodyConstructionInfo info(rb.isKinematic ? 0.0f : std::max(rb.mass, 1e-7f), nullptr,
                                                &bt_->empty, btVector3(1, 1, 1));
  // Bullet's own damping is off because SyncBodiesIn applies drag and angularDrag itself.
  info.m_linearDamping = 0;
  info.m_angularDamping = 0;
  info.m_linearSleepingThreshold = kLinearSleep;
  info.m_angularSleepingThreshold = kAngularSleep;
  rb.body_ = std::make_unique<btRigidBody>(info);
  btRigidBody& b = *rb.body_;
  rb.proxy_ = PhysicsProxy{};
  rb.proxy_.kind = PhysicsProxy::Kind::Body;
  rb.proxy_.body = &rb;
  rb.proxy_.owner = &rb;
  b.setUserPointer(&rb.proxy_);
  b.setCollisionFlags(b.getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
  rb.syncedP_ = rb.Owner().Position();
  rb.syncedR_ = rb.Owner().Rotation();
  b.setCenterOfMassTransform(Pose(rb.syncedP_, rb.syncedR_));
  b.setLinearVelocity(ToBt(rb.velocity_));
  b.setAngularVelocity(ToBt(rb.angularVelocity_));
  rb.depth_ = Depth(rb.Owner());
  // The body has just the shared empty shape and is not in the world yet; RebuildBody gives it its
  // compound, its mass and its place.
  rb.needsRebuild_ = true;
}

namespace {
struct MassPart {
  btCollisionShape* shape;
  btTransform local;  // in the body object's unscaled frame
  float volume;
  Collider* collider;
};
}  // namespace

void PhysicsWorld::RebuildBody(RigidBody& rb) {
  rb.needsRebuild_ = false;
  btRigidBody& b = *rb.body_;
  const SceneObject& self = rb.Owner();
  const Vector3 objP = self.Position();
  const Quaternion objR = self.Rotation();

  // The solid colliders, each in the body object's frame.
  static thread_local std::vector<MassPart> parts;
  parts.clear();
  uint32_t layers = 0;
  for (Collider* c : rb.colliders_) {
    if (c->builtTrigger_ || !c->shape_) continue;
    if (c->IsConcave() && !rb.isKinematic) {
      if (!c->concaveRefused_)
        log::Error("[{}] a non-convex MeshCollider needs a static object or a kinematic body; it is left out",
                   c->Owner().Name());
      c->concaveRefused_ = true;
      c->childIndex_ = -1;
      continue;
    }
    Vector3 p;
    Quaternion r;
    RelativePose(self, c->Owner(), p, r);
    c->poseP_ = p;
    c->poseR_ = r;
    const Vector3 offset = r * Vector3::Scale(c->Owner().LossyScale(), c->ShapeCenter());
    // A concave mesh is given no volume, so it has no weight in the centre of mass as long as
    // another part has volume.
    parts.push_back({c->shape_.get(), Pose(p + offset, r), c->IsConcave() ? 0.0f : c->volume_, c});
    layers |= 1u << c->Owner().Layer();
    c->layer_ = c->Owner().Layer();
  }
  // With no solid collider the body still needs a layer for its proxy, so its own object's is
  // used.
  if (layers == 0) layers = 1u << self.Layer();

  // Mass properties: uniform density over the solid volume.
  const float mass = std::max(rb.mass, 1e-7f);
  float totalVolume = 0;
  for (const MassPart& part : parts) totalVolume += part.volume;
  btVector3 com(0, 0, 0);
  if (totalVolume > 0) {
    // Volume 1 at x = 0 and volume 3 at x = 4 put the centre at x = 3. When no part has volume,
    // the parts count equally.
    for (const MassPart& part : parts) com += part.local.getOrigin() * (part.volume / totalVolume);
  } else if (!parts.empty()) {
    for (const MassPart& part : parts) com += part.local.getOrigin() / static_cast<float>(parts.size());
  }
  btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
  if (totalVolume > 0) {
    for (const MassPart& part : parts) {
      if (part.volume <= 0) continue;
      const float m = mass * part.volume / totalVolume;
      btVector3 diag;
      part.shape->calculateLocalInertia(m, diag);
      const btMatrix3x3& basis = part.local.getBasis();
      // Turns the part's diagonal inertia from its own axes into the body object's: R D R
      // transposed.
      btMatrix3x3 local = basis.scaled(diag) * basis.transpose();
      const btVector3 d = part.local.getOrigin() - com;
      const float d2 = d.length2();
      // Parallel axis theorem: moves the part's inertia to the common centre. A part of mass 4
      // offset by 2 along x adds 4 * 4 = 16 about y and z and nothing about x.
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) local[i][j] += m * ((i == j ? d2 : 0.0f) - d[i] * d[j]);
      tensor = tensor + local;
    }
  } else {
    tensor.setIdentity();
  }
  btMatrix3x3 principal;
  principal.setIdentity();
  // Bullet stores inertia as three numbers along the body's axes, so the tensor is made diagonal
  // and the body frame is turned to the principal axes. comRotation_ keeps that turn, and
  // conversions between object pose and body pose have to include it.
  tensor.diagonalize(principal, 1e-6f, 32);
  btQuaternion principalRotation;
  principal.getRotation(principalRotation);
  rb.comPosition_ = rb.hasCustomCom_ ? rb.customCom_ : FromBt(com);
  rb.comRotation_ = FromBt(principalRotation).Normalized();
  rb.inertia_ = rb.hasCustomInertia_ ? rb.customInertia_ : Vector3{tensor[0][0], tensor[1][1], tensor[2][2]};
  const btTransform comFrame = Pose(rb.comPosition_, rb.comRotation_);
  const btTransform toCom = comFrame.inverse();

  // The compound in the centre-of-mass frame.
  if (b.isInWorld()) bt_->world.removeRigidBody(&b);
  if (rb.shape_) bt_->retired.push_back(std::move(rb.shape_));
  for (Collider* c : rb.colliders_) c->childIndex_ = -1;
  if (!parts.empty()) {
    auto compound = std::make_unique<btCompoundShape>(parts.size() > 8, static_cast<int>(parts.size()));
    for (const MassPart& part : parts) {
      // The child index lets SyncBodiesIn move this child later without a rebuild.
      part.collider->childIndex_ = compound->getNumChildShapes();
      compound->addChildShape(toCom * part.local, part.shape);
    }
    b.setCollisionShape(compound.get());
    rb.shape_ = std::move(compound);
  } else {
    b.setCollisionShape(&bt_->empty);
  }
  RefreshProxy(rb.proxy_, layers);
  rb.proxy_.dynamic = !rb.isKinematic;

  int flags = b.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
  if (rb.isKinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  b.setCollisionFlags(flags);
  if (rb.isKinematic) {
    b.setMassProps(0, btVector3(0, 0, 0));
    b.setLinearVelocity(btVector3(0, 0, 0));
    b.setAngularVelocity(btVector3(0, 0, 0));
  } else {
    b.setMassProps(mass, ToBt(rb.inertia_));
  }
  b.updateInertiaTensor();
  rb.appliedMass_ = rb.mass;
  rb.appliedKinematic_ = rb.isKinematic;
  const btTransform pose = Pose(objP, objR) * comFrame;
  b.setWorldTransform(pose);
  // Both transforms are set so that Bullet sees no motion between them; for a kinematic body the
  // difference would be turned into a velocity.
  b.setInterpolationWorldTransform(pose);
  rb.syncedP_ = objP;
  rb.syncedR_ = objR;
  bt_->world.addRigidBody(&b);
  rb.appliedGravity_ = !rb.useGravity;  // forces the gravity setting below
  rb.appliedSleeping_ = !rb.allowSleeping;
  ApplyBodyFields(rb);
  b.activate(true);

  // Triggers on the body follow its new frame; joints re-anchor in it.
  for (Collider* c : rb.colliders_)
    if (c->builtTrigger_ && c->object_) FollowBody(*c);
  for (Joint* j : rb.joints_) j->needsBuild_ = true;
  for (Joint* j : joints_)
    if (j->ownBody_ == &rb || j->otherBody_ == &rb) j->needsBuild_ = true;
}

// Compares the body's fields with the values last applied and passes on just the differences. A
// change of isKinematic affects shape, mass and pairing together, so it is left to a full rebuild
// and the rest is skipped.
void PhysicsWorld::ApplyBodyFields(RigidBody& rb) {
  btRigidBody& b = *rb.body_;
  if (rb.isKinematic != rb.appliedKinematic_) {
    rb.needsRebuild_ = true;
    dirty_ = true;
    return;
  }
  if (rb.mass != rb.appliedMass_ && !rb.isKinematic) {
    const float mass = std::max(rb.mass, 1e-7f);
    // Inertia grows in proportion to mass while the shape stays: going from mass 2 to 6 triples
    // each value. A custom inertia is left alone.
    if (!rb.hasCustomInertia_ && rb.appliedMass_ > 0) rb.inertia_ *= mass / std::max(rb.appliedMass_, 1e-7f);
    b.setMassProps(mass, ToBt(rb.inertia_));
    b.updateInertiaTensor();
    rb.appliedMass_ = rb.mass;
    if (rb.useGravity) b.setGravity(ToBt(settings_.gravity));
  }
  if (rb.useGravity != rb.appliedGravity_) {
    rb.appliedGravity_ = rb.useGravity;
    if (rb.useGravity) {
      b.setFlags(b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
      b.setGravity(ToBt(settings_.gravity));
    } else {
      b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
      b.setGravity(btVector3(0, 0, 0));
    }
    b.activate(true);
  }
  if (rb.allowSleeping != rb.appliedSleeping_) {
    rb.appliedSleeping_ = rb.allowSleeping;
    // Forced, because Bullet's plain setActivationState does not leave DISABLE_DEACTIVATION once
    // it is set.
    b.forceActivationState(rb.allowSleeping ? ACTIVE_TAG : DISABLE_DEACTIVATION);
    b.setDeactivationTime(0);
  }
}

void PhysicsWorld::Flush() {
  if (!dirty_) return;
  dirty_ = false;
  // The order matters: a trigger on a body takes its first pose from the native body, a compound
  // needs its finished child shapes, and joints come last because RebuildBody moves the frames
  // they are anchored in and flags them.
  for (RigidBody* rb : bodies_)
    if (!rb->body_) BuildBody(*rb);
  for (size_t i = 0; i < colliders_.size(); ++i)
    if (colliders_[i]->needsAttach_) Attach(*colliders_[i]);
  for (size_t i = 0; i < colliders_.size(); ++i)
    if (colliders_[i]->needsShape_) BuildShape(*colliders_[i]);
  for (RigidBody* rb : bodies_)
    if (rb->needsRebuild_) RebuildBody(*rb);
  for (Joint* j : joints_) {
    if (!j->needsBuild_ || j->broken_) continue;
    j->Release();
    // A joint that fails to build keeps its flag and is tried again at the next Flush that has
    // work to do.
    if (j->Build()) j->needsBuild_ = false;
  }
  // Parents write their poses before nested children do.
  bodiesNest_ = false;
  for (RigidBody* rb : bodies_) {
    rb->depth_ = Depth(rb->Owner());
    const SceneObject* parent = rb->Owner().Parent();
    if (parent && parent->GetComponentInParent<RigidBody>(true)) bodiesNest_ = true;
  }
  if (bodiesNest_)
    std::stable_sort(bodies_.begin(), bodies_.end(),
                     [](const RigidBody* a, const RigidBody* b) { return a->depth_ < b->depth_; });
  // By now the flagged bodies have their new compounds and the standalone objects their new
  // shapes, so the old ones are no longer in use.
  bt_->retired.clear();
}

// Finds changes by comparing the components' present state with what was last built, and sets the
// flags that Flush works from.
void PhysicsWorld::PollChanges() {
  // Objects that moved to another scene move to its world.
  static thread_local std::vector<Component*> moved;
  moved.clear();
  for (Collider* c : colliders_) {
    if (&c->Owner().GetScene() != scene_) {
      moved.push_back(c);
      continue;
    }
    if (!c->shape_ && !c->needsShape_) {
      if (c->ShapeOutdated()) c->needsShape_ = true;
    } else if (c->shape_) {
      if (c->ShapeOutdated() || c->Owner().LossyScale() != c->builtScale_) c->needsShape_ = true;
    }
    const bool trigger = c->isTrigger && !c->IsController();
    if (trigger != c->builtTrigger_ || c->Owner().Layer() != c->layer_) c->needsAttach_ = true;
    // Reparented out from under its body, so Attach has to look for another one.
    if (c->body_ && !IsBelow(c->Owner(), c->body_->Owner())) c->needsAttach_ = true;
    if (c->needsShape_ || c->needsAttach_) dirty_ = true;
  }
  for (RigidBody* rb : bodies_) {
    if (&rb->Owner().GetScene() != scene_) {
      moved.push_back(rb);
      continue;
    }
    if (rb->body_ && rb->isKinematic != rb->appliedKinematic_) {
      rb->needsRebuild_ = true;
      dirty_ = true;
    }
  }
  for (Joint* j : joints_) {
    if (&j->Owner().GetScene() != scene_) {
      moved.push_back(j);
      continue;
    }
    if (j->broken_) continue;
    // A joint pointed at another body is flagged to be built from scratch, while one whose
    // connected body has vanished is released without being flagged.
    if (j->IsBuilt() && j->connectedBody.Id() != j->configuredFor_) {
      j->Release();
      j->needsBuild_ = true;
      j->configured_ = false;
      dirty_ = true;
    } else if (j->IsBuilt() && j->hadConnected_ && !j->connectedBody) {
      j->Release();  // its body is gone: so is the joint
    }
  }
  // Done after the loops because removing edits the lists they walk. A null target, for a scene
  // that is not live, leaves the component unregistered.
  for (Component* c : moved) {
    PhysicsWorld* to = PhysicsWorld::For(c->GetScene());
    if (auto* col = dynamic_cast<Collider*>(c)) {
      RemoveCollider(*col);
      if (to) to->AddCollider(*col);
    } else if (auto* rb = dynamic_cast<RigidBody*>(c)) {
      RemoveBody(*rb);
      if (to) to->AddBody(*rb);
    } else if (auto* j = dynamic_cast<Joint*>(c)) {
      RemoveJoint(*j);
      if (to) to->AddJoint(*j);
    }
  }
}

// --- the step --------------------------------------------------------------------------------------

void PhysicsWorld::FollowBody(Collider& c) const {
  if (!c.object_ || !c.body_ || !c.body_->body_) return;
  RigidBody& rb = *c.body_;
  // A body's pose is the object's pose times the centre-of-mass frame, so multiplying by that
  // frame's inverse gives the object's pose back.
  const btTransform objectPose =
      rb.body_->getWorldTransform() * Pose(rb.comPosition_, rb.comRotation_).inverse();
  Vector3 p;
  Quaternion r;
  RelativePose(rb.Owner(), c.Owner(), p, r);
  const Vector3 offset = r * Vector3::Scale(c.Owner().LossyScale(), c.ShapeCenter());
  c.object_->setWorldTransform(objectPose * Pose(p + offset, r));
  if (c.proxy_.queryOnly) {
    UpdateAabb(*c.object_);  // the step refits only the objects of the pair search
    return;
  }
  // The trigger is awake or asleep along with its body, so a resting body does not keep its
  // trigger pairs active.
  c.object_->forceActivationState(rb.body_->isActive() ? ACTIVE_TAG : ISLAND_SLEEPING);
}

void PhysicsWorld::SyncBodiesIn(float dt) {
  for (RigidBody* rb : bodies_) {
    if (!rb->body_) continue;
    btRigidBody& b = *rb->body_;
    ApplyBodyFields(*rb);
    const SceneObject& self = rb->Owner();
    const Vector3 p = self.Position();
    const Quaternion r = self.Rotation();
    const bool teleported = p != rb->syncedP_ || r != rb->syncedR_;
    const btTransform com = Pose(rb->comPosition_, rb->comRotation_);
    rb->movedThisStep_ = false;
    if (rb->isKinematic && (rb->hasMoveP_ || rb->hasMoveR_)) {
      // Reached by the end of this step: Bullet takes the velocity from the previous pose.
      const Vector3 tp = rb->hasMoveP_ ? rb->moveP_ : p;
      const Quaternion tr = rb->hasMoveR_ ? rb->moveR_ : r;
      b.setWorldTransform(Pose(tp, tr) * com);
      b.activate(true);
      rb->hasMoveP_ = rb->hasMoveR_ = false;
      rb->movedThisStep_ = true;
    } else if (teleported) {
      const btTransform pose = Pose(p, r) * com;
      b.setWorldTransform(pose);
      // Unlike the move above, a teleport sets the previous pose as well, so the jump is not taken
      // for motion.
      b.setInterpolationWorldTransform(pose);
      b.activate(true);
    }
    if (teleported) {
      rb->syncedP_ = p;
      rb->syncedR_ = r;
    }
    if (!rb->isKinematic && b.isActive()) {
      // Drag 1 with dt 0.02 divides the velocity by 1.02. This form stays positive however large
      // drag * dt gets, so it cannot reverse the motion.
      if (rb->drag > 0) b.setLinearVelocity(b.getLinearVelocity() * (1.0f / (1.0f + rb->drag * dt)));
      btVector3 w = b.getAngularVelocity();
      if (rb->angularDrag > 0) w *= 1.0f / (1.0f + rb->angularDrag * dt);
      const float maxW = rb->maxAngularVelocity;
      // A limit of 7 halves a spin of 14; a negative limit turns the clamp off.
      if (maxW >= 0 && w.length2() > maxW * maxW) w *= maxW / w.length();
      b.setAngularVelocity(w);
    }
    rb->preStepVelocity_ = FromBt(b.getLinearVelocity());
    // Child colliders follow their objects.
    if (rb->shape_ && rb->shape_->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
      auto* compound = static_cast<btCompoundShape*>(rb->shape_.get());
      bool changed = false;
      for (Collider* c : rb->colliders_) {
        if (c->builtTrigger_ || c->childIndex_ < 0 || &c->Owner() == &self) continue;
        Vector3 cp;
        Quaternion cr;
        RelativePose(self, c->Owner(), cp, cr);
        if (cp == c->poseP_ && cr == c->poseR_) continue;
        c->poseP_ = cp;
        c->poseR_ = cr;
        const Vector3 offset = cr * Vector3::Scale(c->Owner().LossyScale(), c->ShapeCenter());
        // Moves the child alone; the centre of mass and inertia stay as they were at the last
        // rebuild. The false puts off the compound's bounding box, which is then recalculated once
        // after the loop.
        compound->updateChildTransform(c->childIndex_, com.inverse() * Pose(cp + offset, cr), false);
        changed = true;
      }
      if (changed) compound->recalculateLocalAabb();
    }
    for (Collider* c : rb->colliders_) {
      if (!c->builtTrigger_) continue;
      if (c->proxy_.queryOnly)
        queryFollowersStale_ = true;  // followed when a query comes
      else
        FollowBody(*c);
    }
  }
}

void PhysicsWorld::SyncStandalone() {
  for (Collider* c : colliders_) {
    // Triggers on bodies are skipped because SyncBodiesIn places them.
    if (!c->object_ || c->body_) continue;
    const SceneObject& so = c->Owner();
    const Vector3 p = so.Position();
    const Quaternion r = so.Rotation();
    if (p == c->poseP_ && r == c->poseR_) continue;
    c->poseP_ = p;
    c->poseR_ = r;
    const Vector3 offset = r * Vector3::Scale(so.LossyScale(), c->ShapeCenter());
    c->object_->setWorldTransform(Pose(p + offset, c->IsController() ? Quaternion::Identity() : r));
    UpdateAabb(*c->object_);
  }
}

void PhysicsWorld::WriteBodiesOut() {
  for (RigidBody* rb : bodies_) {
    if (!rb->body_) continue;
    btRigidBody& b = *rb->body_;
    // A kinematic body goes where its object goes, so it is written back only after a requested
    // move; a sleeping dynamic body has nothing new to write.
    const bool write = rb->isKinematic ? rb->movedThisStep_ : b.isActive();
    if (!write) continue;
    const btTransform pose = b.getWorldTransform() * Pose(rb->comPosition_, rb->comRotation_).inverse();
    SceneObject& self = rb->Owner();
    self.SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
  }
  // Read back what the objects now say (a parent's write moves nested bodies' objects too).
  for (RigidBody* rb : bodies_) {
    if (!rb->body_) continue;
    if (!bodiesNest_ && !(rb->isKinematic ? rb->movedThisStep_ : rb->body_->isActive())) continue;
    // Recording the result as synced keeps the step's own write from looking like a teleport in
    // the next SyncBodiesIn.
    rb->syncedP_ = rb->Owner().Position();
    rb->syncedR_ = rb->Owner().Rotation();
  }
}

WheelVehicles& PhysicsWorld::Wheels() {
  if (!wheels_) wheels_ = std::make_unique<WheelVehicles>(*this);
  return *wheels_;
}

void PhysicsWorld::PhysicsStep(float step) {
  if (dead_) return;
  if (stepping_ || dispatching_) {
    log::ErrorText("A physics step was asked for while the world was stepping; ignored");
    return;
  }
  // Written this way round so that NaN is refused along with zero and negative steps.
  if (!(step > 0)) return;
  stepping_ = true;
  PollChanges();
  Flush();
  SyncBodiesIn(step);
  SyncStandalone();
  for (Joint* j : joints_) {
    if (!j->IsBuilt()) continue;
    j->Apply(*j->constraint_);
    j->extraForce_ = j->PreStep(step);
  }
  // Tyres and suspensions push their bodies first, so the solver sees this step's wheel forces.
  if (wheels_) wheels_->Step(step);
  // Zero substeps makes Bullet advance once by exactly `step`, without its internal clock
  // splitting or saving up time.
  bt_->world.stepSimulation(step, 0, step);
  ++steps_;
  WriteBodiesOut();
  CollectReports();
  broken_.clear();
  for (Joint* j : joints_)
    if (j->IsBuilt() && j->CheckBreak(step)) broken_.push_back(j->Id());
  for (ObjectId id : broken_) {
    auto* j = static_cast<Joint*>(Object::Resolve(id));
    j->Release();
    // From here on Flush and PollChanges pass over the joint, so it is not built again.
    j->broken_ = true;
  }
  stepping_ = false;
  Dispatch();
}

}  // namespace engine
