// One fixed step: poses set by code go in, wheels push, Bullet steps once, poses come back out, then
// joints that broke are found and the reports dispatched.
#include "engine/core/Log.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldBullet.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WheelVehicles.h"

namespace engine {

using bt::FromBt;
using bt::Pose;
using bt::ToBt;

// Places a trigger from its body's Bullet transform, not from its own object's world pose. Bullet
// holds object * com, so multiplying by the inverse of com gives back the object pose, to which
// the collider's relative pose is added.
void PhysicsWorld::FollowBody(Collider& c) const {
  if (!c.object_ || !c.body_ || !c.body_->body_) return;
  RigidBody& rb = *c.body_;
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
  // The trigger takes on its body's sleep state, so it doesn't stay active beside a sleeping body.
  c.object_->forceActivationState(rb.body_->isActive() ? ACTIVE_TAG : ISLAND_SLEEPING);
}

// Brings each built body up to date before the solver runs: fields first, then pose, damping,
// compound children and triggers. Triggers come last because FollowBody reads the transform set
// here.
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
      // The interpolation transform is left at the old pose; Bullet derives a kinematic body's
      // velocity from the gap between the two.
      b.setWorldTransform(Pose(tp, tr) * com);
      b.activate(true);
      rb->hasMoveP_ = rb->hasMoveR_ = false;
      rb->movedThisStep_ = true;
    } else if (teleported) {
      const btTransform pose = Pose(p, r) * com;
      b.setWorldTransform(pose);
      // Moving both transforms leaves no gap, so a teleported kinematic body gains no velocity
      // from the jump.
      b.setInterpolationWorldTransform(pose);
      b.activate(true);
    }
    if (teleported) {
      rb->syncedP_ = p;
      rb->syncedR_ = r;
    }
    if (!rb->isKinematic && b.isActive()) {
      // Dividing keeps the factor between 0 and 1 however large the drag: drag 100 at dt 0.02
      // gives 1/3, where 1 - drag * dt would give -1 and reverse the motion.
      if (rb->drag > 0) b.setLinearVelocity(b.getLinearVelocity() * (1.0f / (1.0f + rb->drag * dt)));
      btVector3 w = b.getAngularVelocity();
      if (rb->angularDrag > 0) w *= 1.0f / (1.0f + rb->angularDrag * dt);
      const float maxW = rb->maxAngularVelocity;
      // A negative maximum turns the clamp off. With a maximum of 7, a spin of 14 is scaled by 0.5
      // and keeps its axis.
      if (maxW >= 0 && w.length2() > maxW * maxW) w *= maxW / w.length();
      b.setAngularVelocity(w);
    }
    // Taken after drag but before the wheels and the solver change the velocity.
    rb->preStepVelocity_ = FromBt(b.getLinearVelocity());
    // Child colliders follow their objects.
    if (rb->shape_ && rb->shape_->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
      auto* compound = static_cast<btCompoundShape*>(rb->shape_.get());
      bool changed = false;
      for (Collider* c : rb->colliders_) {
        // A collider on the body's own object has a fixed relative pose, so it never needs moving
        // here.
        if (c->builtTrigger_ || c->childIndex_ < 0 || &c->Owner() == &self) continue;
        Vector3 cp;
        Quaternion cr;
        RelativePose(self, c->Owner(), cp, cr);
        if (cp == c->poseP_ && cr == c->poseR_) continue;
        c->poseP_ = cp;
        c->poseR_ = cr;
        const Vector3 offset = cr * Vector3::Scale(c->Owner().LossyScale(), c->ShapeCenter());
        // Compound children are placed relative to the centre of mass, hence com.inverse().
        // Passing false puts off the bounds update, which then runs once after the loop.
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

// Moves colliders that have no body. Here poseP_ and poseR_ hold the world pose, while for a
// body's compound children they hold the pose relative to the body.
void PhysicsWorld::SyncStandalone() {
  for (Collider* c : colliders_) {
    if (!c->object_ || c->body_) continue;
    const SceneObject& so = c->Owner();
    const Vector3 p = so.Position();
    const Quaternion r = so.Rotation();
    if (p == c->poseP_ && r == c->poseR_) continue;
    c->poseP_ = p;
    c->poseR_ = r;
    const Vector3 offset = r * Vector3::Scale(so.LossyScale(), c->ShapeCenter());
    // A controller's shape stays unrotated, though its centre offset still turns with the object.
    c->object_->setWorldTransform(Pose(p + offset, c->IsController() ? Quaternion::Identity() : r));
    UpdateAabb(*c->object_);
  }
}

void PhysicsWorld::WriteBodiesOut() {
  for (RigidBody* rb : bodies_) {
    if (!rb->body_) continue;
    btRigidBody& b = *rb->body_;
    // A kinematic body that made no requested move is skipped, since its object already leads it.
    const bool write = rb->isKinematic ? rb->movedThisStep_ : b.isActive();
    if (!write) continue;
    const btTransform pose = b.getWorldTransform() * Pose(rb->comPosition_, rb->comRotation_).inverse();
    SceneObject& self = rb->Owner();
    self.SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
  }
  // Read back what the objects now say (a parent's write moves nested bodies' objects too).
  for (RigidBody* rb : bodies_) {
    if (!rb->body_) continue;
    // With nested bodies even a sleeping one is read again, because its parent's write may have
    // moved its object.
    if (!bodiesNest_ && !(rb->isKinematic ? rb->movedThisStep_ : rb->body_->isActive())) continue;
    // Storing what the object reports, not the pose written, keeps rounding from looking like a
    // teleport next step.
    rb->syncedP_ = rb->Owner().Position();
    rb->syncedR_ = rb->Owner().Rotation();
  }
}

void PhysicsWorld::PhysicsStep(float step) {
  if (dead_) return;
  if (stepping_ || dispatching_) {
    log::ErrorText("A physics step was asked for while the world was stepping; ignored");
    return;
  }
  // Written this way round, the test also rejects NaN.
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
  // Zero substeps makes Bullet advance once by the whole step, with no leftover time carried over.
  bt_->world.stepSimulation(step, 0, step);
  ++steps_;
  WriteBodiesOut();
  CollectReports();
  broken_.clear();
  for (Joint* j : joints_)
    if (j->IsBuilt() && j->CheckBreak(step)) broken_.push_back(j->Id());
  // Ids are gathered first so that no joint is released while joints_ is being walked.
  for (ObjectId id : broken_) {
    auto* j = static_cast<Joint*>(Object::Resolve(id));
    j->Release();
    j->broken_ = true;
  }
  stepping_ = false;
  // Runs last, once poses are written, broken joints released and stepping_ cleared.
  Dispatch();
}

}  // namespace engine
