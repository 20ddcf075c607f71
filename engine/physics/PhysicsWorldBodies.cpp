// Bodies and colliders becoming Bullet objects: what registration queued is built at the next flush
// (a body's compound and mass properties, standalone colliders, triggers following their bodies),
// and the changes code made since the last step (layers, scale, shapes, hierarchy, scene) are found.
#include <algorithm>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldBullet.h"
#include "engine/physics/RigidBody.h"

namespace engine {

using bt::FromBt;
using bt::Pose;
using bt::ToBt;

namespace {
constexpr float kLinearSleep = 0.1f;   // m/s
constexpr float kAngularSleep = 0.1f;  // rad/s

// Counts the ancestors: 0 for a root object, 2 for a grandchild of a root. Flush sorts nested
// bodies by it.
int Depth(const SceneObject& o) {
  int d = 0;
  for (const SceneObject* p = o.Parent(); p; p = p->Parent()) ++d;
  return d;
}

// The walk starts at the child itself, so a collider on the body's own object counts as below it.
bool IsBelow(const SceneObject& child, const SceneObject& ancestor) {
  for (const SceneObject* o = &child; o; o = o->Parent())
    if (o == &ancestor) return true;
  return false;
}
}  // namespace

// Climbs from the collider's own object, so the nearest body wins. Bodies not registered with this
// world are passed over, and the collider then goes to a body higher up or, with null, stands
// alone.
RigidBody* PhysicsWorld::FindBodyFor(const Collider& c) const {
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

// An object lives in one of two trees: the query-only one, or the dynamics world with its pair
// finding. Either way its broadphase handle is set, which RemoveObject and UpdateAabb use to tell
// whether it is placed.
void PhysicsWorld::AddObject(btCollisionObject& object) {
  auto* p = ProxyOf(&object);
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

// Picks the tree from the proxy's queryOnly, so that flag must still hold the value it had when
// the object was added.
void PhysicsWorld::RemoveObject(btCollisionObject& object) {
  btBroadphaseProxy* handle = object.getBroadphaseHandle();
  if (!handle) return;
  const PhysicsProxy* p = ProxyOf(&object);
  if (p && p->queryOnly) {
    bt_->queries.destroyProxy(handle, &bt_->dispatcher);
    // Cleared by hand, since a null handle is what marks the object as being in neither tree.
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
  if (!queryFollowersStale_) return;
  // The flag is mutable so that a const query can do this catch-up; later calls return at once
  // until it is raised again.
  queryFollowersStale_ = false;
  for (RigidBody* rb : bodies_)
    for (Collider* c : rb->colliders_)
      if (c->builtTrigger_ && c->object_ && c->proxy_.queryOnly) FollowBody(*c);
}

// A body can carry several layers: with colliders on 3 and 5 it collides with whatever layer 3 or
// layer 5 collides with. Contacts of a single child may therefore need a finer test than this
// union.
void PhysicsWorld::RefreshProxy(PhysicsProxy& proxy, uint32_t layers) {
  proxy.layers = layers;
  proxy.collidesWith = 0;
  for (int l = 0; l < PhysicsSettings::kLayerCount; ++l)
    if (layers & (1u << l)) proxy.collidesWith |= settings_.CollisionMask(l);
}

void PhysicsWorld::DetachFromBody(Collider& c) {
  if (!c.body_) return;
  std::erase(c.body_->colliders_, &c);
  // Only solid colliders are part of the body's compound, so losing a trigger needs no rebuild. A
  // trigger's own object stays in place until DropStandalone takes it out.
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

// Replaces the collider's shape and routes it onward: a solid collider on a body asks for a body
// rebuild, anything else gets its own object at once. When no shape can be built the collider has
// no object, and PollChanges asks again once ShapeOutdated says so.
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
    // The body's compound may still point at the old shape until RebuildBody replaces it, so the
    // shape is parked in the retired list, which Flush empties last.
    bt_->retired.push_back(std::move(c.shape_));
  }
  c.shape_ = std::move(shape);
  // PollChanges compares this with the object's current scale to notice rescaling.
  c.builtScale_ = scale;
  c.volume_ = volume;
  if (c.body_ && !c.builtTrigger_) c.body_->needsRebuild_ = true;
  if ((!c.body_ || c.builtTrigger_) && c.shape_) MakeStandalone(c);
}

// Gives the collider a collision object of its own, for static colliders, triggers and
// controllers. Whatever object it had before is dropped first.
void PhysicsWorld::MakeStandalone(Collider& c) {
  DropStandalone(c);
  if (!c.shape_) return;
  c.object_ = std::make_unique<btCollisionObject>();
  btCollisionObject& o = *c.object_;
  o.setCollisionShape(c.shape_.get());
  PhysicsProxy& p = c.proxy_;
  // Reset only after DropStandalone, because removing the old object reads queryOnly from this
  // same proxy.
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
    // Overlaps are still found but nothing is pushed. A trigger on a body is kinematic rather than
    // static because it moves with that body.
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
  // A collider whose layer ignores all 32 layers can never form a pair, so it is kept where only
  // queries look. Controllers always stay in the dynamics world.
  p.queryOnly = p.kind != PhysicsProxy::Kind::Controller && p.collidesWith == 0;
  // Pose now, so queries made before the next step see it.
  if (c.body_) {
    FollowBody(c);
  } else {
    const SceneObject& so = c.Owner();
    c.poseP_ = so.Position();
    c.poseR_ = so.Rotation();
    // The centre is scaled, then rotated: centre (0, 1, 0) at scale 2 without rotation gives an
    // offset of (0, 2, 0).
    const Vector3 offset = c.poseR_ * Vector3::Scale(so.LossyScale(), c.ShapeCenter());
    // A controller's capsule stays upright whatever its object's rotation.
    o.setWorldTransform(Pose(c.poseP_ + offset, c.IsController() ? Quaternion::Identity() : c.poseR_));
  }
  if (p.kind == PhysicsProxy::Kind::Controller) o.forceActivationState(DISABLE_DEACTIVATION);
  AddObject(o);
}

// Decides which body, if any, the collider belongs to and whether it acts as a trigger, then moves
// it there. Controllers never join a body and are never triggers.
void PhysicsWorld::Attach(Collider& c) {
  c.needsAttach_ = false;
  RigidBody* target = c.IsController() ? nullptr : FindBodyFor(c);
  const bool trigger = c.isTrigger && !c.IsController();
  // A solid collider on a body has no object of its own, so having the body is enough; a trigger
  // or standalone collider needs its object. SetSettings relies on this: it drops the objects,
  // which makes this false and forces new ones with fresh masks.
  const bool placed = c.body_ ? (c.builtTrigger_ ? c.object_ != nullptr : true) : c.object_ != nullptr;
  const bool layerSame = c.layer_ == c.Owner().Layer();
  if (target == c.body_ && trigger == c.builtTrigger_ && placed && layerSame && c.shape_ && !c.needsShape_)
    return;
  DetachFromBody(c);
  DropStandalone(c);
  c.body_ = target;
  c.builtTrigger_ = trigger;
  c.layer_ = c.Owner().Layer();
  // Lets RebuildBody log the refusal of a concave mesh once more for the new attachment.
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

// Creates the Bullet body with a placeholder shape and inertia and does not add it to the world.
// Colliders are not attached yet at this point of Flush, so the real shape, mass and centre come
// from RebuildBody, requested on the last line.
void PhysicsWorld::BuildBody(RigidBody& rb) {
  // Zero mass is how Bullet marks a body that forces cannot move. The floor of 1e-7 keeps a
  // dynamic body with mass 0 from becoming one.
  btRigidBody::btRigidBodyConstructionInfo info(rb.isKinematic ? 0.0f : std::max(rb.mass, 1e-7f), nullptr,
                                                &bt_->empty, btVector3(1, 1, 1));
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
  // Brings back the velocities RemoveBody saved, so a body that is disabled and enabled again
  // carries on moving.
  b.setLinearVelocity(ToBt(rb.velocity_));
  b.setAngularVelocity(ToBt(rb.angularVelocity_));
  rb.depth_ = Depth(rb.Owner());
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

// Gathers the solid colliders, derives the mass properties, rebuilds the compound around the
// centre of mass, and puts the body back in the world. The body must exist already, and the
// colliders' shapes must be up to date, which Flush ensures by its order.
void PhysicsWorld::RebuildBody(RigidBody& rb) {
  rb.needsRebuild_ = false;
  btRigidBody& b = *rb.body_;
  const SceneObject& self = rb.Owner();
  const Vector3 objP = self.Position();
  const Quaternion objR = self.Rotation();

  // The solid colliders, each in the body object's frame.
  static thread_local std::vector<MassPart> parts;
  // The list keeps its storage between rebuilds, so it has to be emptied on entry.
  parts.clear();
  uint32_t layers = 0;
  for (Collider* c : rb.colliders_) {
    if (c->builtTrigger_ || !c->shape_) continue;
    if (c->IsConcave() && !rb.isKinematic) {
      if (!c->concaveRefused_)
        log::Error("[{}] a non-convex MeshCollider needs a static object or a kinematic body; it is left out",
                   c->Owner().Name());
      // Stays set until the next Attach, so repeated rebuilds do not repeat the message.
      c->concaveRefused_ = true;
      c->childIndex_ = -1;
      continue;
    }
    Vector3 p;
    Quaternion r;
    RelativePose(self, c->Owner(), p, r);
    // For a solid collider on a body these hold the pose relative to the body's object;
    // MakeStandalone stores a world pose in the same fields.
    c->poseP_ = p;
    c->poseR_ = r;
    const Vector3 offset = r * Vector3::Scale(c->Owner().LossyScale(), c->ShapeCenter());
    // A triangle mesh counts as zero volume, so it adds nothing to the centre of mass or inertia.
    parts.push_back({c->shape_.get(), Pose(p + offset, r), c->IsConcave() ? 0.0f : c->volume_, c});
    layers |= 1u << c->Owner().Layer();
    c->layer_ = c->Owner().Layer();
  }
  // A body without solid colliders still needs a layer for its masks, so it takes its object's.
  if (layers == 0) layers = 1u << self.Layer();

  // Mass properties: uniform density over the solid volume.
  const float mass = std::max(rb.mass, 1e-7f);
  float totalVolume = 0;
  for (const MassPart& part : parts) totalVolume += part.volume;
  btVector3 com(0, 0, 0);
  if (totalVolume > 0) {
    // Weighted by volume: parts of volume 1 at x = 0 and volume 3 at x = 4 give a centre at x = 3.
    for (const MassPart& part : parts) com += part.local.getOrigin() * (part.volume / totalVolume);
  } else if (!parts.empty()) {
    // With no volume to weigh by, the plain average of the part positions is used.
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
      // Turns the part's own diagonal inertia into the body's axes (R * D * R transposed), so
      // tensors of differently rotated parts can be added.
      btMatrix3x3 local = basis.scaled(diag) * basis.transpose();
      const btVector3 d = part.local.getOrigin() - com;
      const float d2 = d.length2();
      // Parallel axis theorem: moves the inertia from the part's centre to the common one. With
      // mass 4 in the example above, the parts weigh 1 and 3 and sit at -3 and 1 from the centre,
      // adding 9 + 3 = 12 about y and z and nothing about x.
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) local[i][j] += m * ((i == j ? d2 : 0.0f) - d[i] * d[j]);
      tensor = tensor + local;
    }
  } else {
    // Gives a body without volume a unit inertia, so it can still turn.
    tensor.setIdentity();
  }
  btMatrix3x3 principal;
  principal.setIdentity();
  // Bullet takes inertia as three numbers along the body's axes. This leaves the tensor diagonal
  // and yields the rotation to its principal axes, which becomes the rotation of the
  // centre-of-mass frame.
  tensor.diagonalize(principal, 1e-6f, 32);
  btQuaternion principalRotation;
  principal.getRotation(principalRotation);
  rb.comPosition_ = rb.hasCustomCom_ ? rb.customCom_ : FromBt(com);
  rb.comRotation_ = FromBt(principalRotation).Normalized();
  // After diagonalizing, the principal moments sit on the diagonal.
  rb.inertia_ = rb.hasCustomInertia_ ? rb.customInertia_ : Vector3{tensor[0][0], tensor[1][1], tensor[2][2]};
  const btTransform comFrame = Pose(rb.comPosition_, rb.comRotation_);
  // Bullet's body origin is its centre of mass, so child shapes are moved from the object's frame
  // into that one.
  const btTransform toCom = comFrame.inverse();

  // The compound in the centre-of-mass frame.
  if (b.isInWorld()) bt_->world.removeRigidBody(&b);
  // Retired rather than deleted, since the body points at the old compound until setCollisionShape
  // below.
  if (rb.shape_) bt_->retired.push_back(std::move(rb.shape_));
  for (Collider* c : rb.colliders_) c->childIndex_ = -1;
  if (!parts.empty()) {
    // The first argument turns on Bullet's internal tree over the children, used only above 8
    // parts; the second reserves room for them.
    auto compound = std::make_unique<btCompoundShape>(parts.size() > 8, static_cast<int>(parts.size()));
    for (const MassPart& part : parts) {
      // Read before the child is added, so the count equals the index it is about to get.
      // RefitShape finds the child by it.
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
  // The object's pose carried to the centre of mass: an unrotated object at x = 10 with its centre
  // at x = 3 puts the Bullet body at x = 13.
  const btTransform pose = Pose(objP, objR) * comFrame;
  b.setWorldTransform(pose);
  b.setInterpolationWorldTransform(pose);
  rb.syncedP_ = objP;
  rb.syncedR_ = objR;
  bt_->world.addRigidBody(&b);
  rb.appliedGravity_ = !rb.useGravity;  // forces the gravity setting below
  // Inverted like the gravity field, so ApplyBodyFields takes its sleeping branch too.
  rb.appliedSleeping_ = !rb.allowSleeping;
  ApplyBodyFields(rb);
  b.activate(true);

  // Triggers on the body follow its new frame; joints re-anchor in it.
  for (Collider* c : rb.colliders_)
    if (c->builtTrigger_ && c->object_) FollowBody(*c);
  // A joint's constraint is anchored in the centre-of-mass frame that just changed. Flush builds
  // joints after bodies, so these are picked up in the same pass.
  for (Joint* j : rb.joints_) j->needsBuild_ = true;
  for (Joint* j : joints_)
    if (j->ownBody_ == &rb || j->otherBody_ == &rb) j->needsBuild_ = true;
}

// Pushes the fields code may edit into Bullet, comparing each with the value last applied so that
// an unchanged body costs a few comparisons and is not woken.
void PhysicsWorld::ApplyBodyFields(RigidBody& rb) {
  btRigidBody& b = *rb.body_;
  if (rb.isKinematic != rb.appliedKinematic_) {
    // Switching between kinematic and dynamic also changes which colliders are allowed in, so it
    // takes a full rebuild instead of an edit here.
    rb.needsRebuild_ = true;
    dirty_ = true;
    return;
  }
  if (rb.mass != rb.appliedMass_ && !rb.isKinematic) {
    const float mass = std::max(rb.mass, 1e-7f);
    // Inertia is proportional to mass for the same shapes: going from mass 2 to 6 triples it. A
    // custom inertia is left as it was set.
    if (!rb.hasCustomInertia_ && rb.appliedMass_ > 0) rb.inertia_ *= mass / std::max(rb.appliedMass_, 1e-7f);
    b.setMassProps(mass, ToBt(rb.inertia_));
    b.updateInertiaTensor();
    rb.appliedMass_ = rb.mass;
    // Bullet stores gravity as a force computed from the mass at the time of the call, so it must
    // be set again after the mass changes.
    if (rb.useGravity) b.setGravity(ToBt(settings_.gravity));
  }
  if (rb.useGravity != rb.appliedGravity_) {
    rb.appliedGravity_ = rb.useGravity;
    if (rb.useGravity) {
      b.setFlags(b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
      b.setGravity(ToBt(settings_.gravity));
    } else {
      // Without this flag the next setGravity on the world would overwrite the zero set below.
      b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
      b.setGravity(btVector3(0, 0, 0));
    }
    b.activate(true);
  }
  if (rb.allowSleeping != rb.appliedSleeping_) {
    rb.appliedSleeping_ = rb.allowSleeping;
    // Forced because Bullet's plain setActivationState does not leave DISABLE_DEACTIVATION, so
    // sleeping could not be allowed again.
    b.forceActivationState(rb.allowSleeping ? ACTIVE_TAG : DISABLE_DEACTIVATION);
    b.setDeactivationTime(0);
  }
}

// Builds everything queued, in dependency order: bodies exist before colliders look for one,
// shapes exist before compounds are made from them, and bodies are final before joints anchor to
// them.
void PhysicsWorld::Flush() {
  if (!dirty_) return;
  // Cleared before the work, so a mark raised during the pass leads to another flush rather than
  // being lost.
  dirty_ = false;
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
    // A joint that cannot be built yet keeps its flag and is tried again at a later flush.
    if (j->Build()) j->needsBuild_ = false;
  }
  // Parents write their poses before nested children do.
  bodiesNest_ = false;
  for (RigidBody* rb : bodies_) {
    rb->depth_ = Depth(rb->Owner());
    const SceneObject* parent = rb->Owner().Parent();
    if (parent && parent->GetComponentInParent<RigidBody>(true)) bodiesNest_ = true;
  }
  // The stable sort keeps bodies of equal depth in the order they had. Without nesting the order
  // does not matter, and the sort is skipped.
  if (bodiesNest_)
    std::stable_sort(bodies_.begin(), bodies_.end(),
                     [](const RigidBody* a, const RigidBody* b) { return a->depth_ < b->depth_; });
  // Only now have the rebuilt bodies let go of the old shapes and compounds.
  bt_->retired.clear();
}

void PhysicsWorld::RefitShape(Collider& c) {
  // The shape's points moved in place: only the boxes around it need to follow.
  if (c.body_ && !c.builtTrigger_ && c.childIndex_ >= 0 && c.body_->shape_) {
    auto* compound = static_cast<btCompoundShape*>(c.body_->shape_.get());
    // The index can be out of date while a rebuild is pending, so the child is checked to really
    // be this collider's shape.
    if (c.childIndex_ < compound->getNumChildShapes() &&
        compound->getChildShape(c.childIndex_) == c.shape_.get()) {
      // Sets the same transform again; the point is the last argument, which makes the compound
      // recompute its bounds from the child's moved points.
      compound->updateChildTransform(c.childIndex_, compound->getChildTransform(c.childIndex_), true);
      if (c.body_->body_ && c.body_->body_->isInWorld()) bt_->world.updateSingleAabb(c.body_->body_.get());
    }
  } else if (c.object_ && c.object_->getBroadphaseHandle()) {
    bt_->world.updateSingleAabb(c.object_.get());
  }
}

// Compares each component with what was last built from it and raises the flags Flush acts on.
// Most changes are only marked here; a shape that can follow in place is updated at once.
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
      // A collider without a shape is asked again only when its source changed, not rebuilt on
      // every poll.
      if (c->ShapeOutdated()) c->needsShape_ = true;
    } else if (c->shape_) {
      const bool scaled = c->Owner().LossyScale() != c->builtScale_;
      if (scaled) {
        // A new scale always means a new shape; updating in place is tried only when the scale is
        // the same.
        c->needsShape_ = true;
      } else if (c->ShapeOutdated()) {
        if (c->UpdateShapeInPlace(*c->shape_))
          RefitShape(*c);
        else
          c->needsShape_ = true;
      }
    }
    const bool trigger = c->isTrigger && !c->IsController();
    if (trigger != c->builtTrigger_ || c->Owner().Layer() != c->layer_) c->needsAttach_ = true;
    // The object was moved out from under its body, so Attach has to look for another one.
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
    if (j->IsBuilt() && j->connectedBody.Id() != j->configuredFor_) {
      // The joint now names a different body. Clearing configured_ and marking it makes the next
      // flush set it up anew for that body.
      j->Release();
      j->needsBuild_ = true;
      j->configured_ = false;
      dirty_ = true;
    } else if (j->IsBuilt() && j->hadConnected_ && !j->connectedBody) {
      j->Release();  // its body is gone: so is the joint
    }
  }
  // Moved only after the loops above, because the Remove functions edit the very lists being
  // walked.
  for (Component* c : moved) {
    PhysicsWorld* to = PhysicsWorld::For(c->GetScene());
    if (auto* col = dynamic_cast<Collider*>(c)) {
      RemoveCollider(*col);
      // For gives null when the new scene is not live; the component then stays unregistered.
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

}  // namespace engine
