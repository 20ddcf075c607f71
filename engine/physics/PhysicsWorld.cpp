#include "engine/physics/PhysicsWorld.h"

#include <memory>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsWorldBullet.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WheelVehicles.h"

namespace engine {

using bt::FromBt;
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

// --- the world -------------------------------------------------------------------------------------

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
  if (rb.registered_) return;
  rb.registered_ = true;
  rb.world_ = this;
  bodies_.push_back(&rb);
  // Colliders below may now belong to it.
  std::vector<Collider*> below;
  rb.Owner().GetComponentsInChildren<Collider>(below, true);
  for (Collider* c : below)
    if (c->world_ == this) c->needsAttach_ = true;
  for (Joint* j : joints_) j->needsBuild_ = j->needsBuild_ || !j->IsBuilt();
  if (wheels_) wheels_->BodyBack(rb);
  dirty_ = true;
}

void PhysicsWorld::RemoveBody(RigidBody& rb) {
  if (!rb.registered_) return;
  if (wheels_) wheels_->BodyGone(rb);
  // Joints holding it let go first: their constraint points at the body.
  for (Joint* j : joints_) {
    if (j->ownBody_ == &rb || j->otherBody_ == &rb) {
      j->Release();
      j->needsBuild_ = true;
    }
  }
  for (Collider* c : rb.colliders_) {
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

WheelVehicles& PhysicsWorld::Wheels() {
  if (!wheels_) wheels_ = std::make_unique<WheelVehicles>(*this);
  return *wheels_;
}

}  // namespace engine
