// Collision, trigger and joint-break reports: gathered from Bullet's contact manifolds after the
// step, compared with the previous step's, then delivered to the components that have the hooks.
#include <algorithm>

#include "engine/core/Runtime.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldBullet.h"
#include "engine/physics/RigidBody.h"

namespace engine {

using bt::FromBt;

namespace {

// Turns Bullet's contact manifolds into enter, stay and exit reports. CollectReports fills sorted
// lists of touching pairs and trigger overlaps, and Dispatch then walks them beside the lists of
// the previous call, so a key found only in the new list is an enter and one found only in the old
// list an exit. Dispatch swaps the lists at its end, so CollectReports has to run before each
// Dispatch. Hooks may destroy objects or end the world, so targets are kept as ids and resolved
// again before each call, and dead_ is tested after it.
enum Phase { kEnter, kStay, kExit };

// The collider a contact point names, checked against the object it came from (a point written by
// someone else's callback must not name an unrelated object).
Collider* PointCollider(int part, int index, const PhysicsProxy& proxy) {
  const ObjectId id{static_cast<uint32_t>(part), static_cast<uint32_t>(index)};
  // Matched by id against the side's own colliders: cheaper than resolving and casting, and a live
  // collider's id is unique.
  if (!id.IsNone()) {
    // A proxy with a collider stands for that one alone, and one with a body for the body's
    // colliders. With neither, the id is resolved globally and accepted only if that collider is
    // attached to no rigid body.
    if (proxy.collider) {
      if (proxy.collider->Id() == id) return proxy.collider;
    } else if (proxy.body) {
      for (Collider* c : proxy.body->Colliders())
        if (c->Id() == id) return c;
    } else if (auto* c = dynamic_cast<Collider*>(Object::Resolve(id)); c && !c->AttachedRigidbody()) {
      return c;
    }
  }
  // The id matched nothing on this side, so the point is credited to the proxy's own collider or
  // the body's first one. The result is null when there is neither, and callers check for that.
  if (proxy.collider) return proxy.collider;
  return proxy.body && !proxy.body->Colliders().empty() ? proxy.body->Colliders().front() : nullptr;
}

ObjectId OwnerOf(const PhysicsProxy& p) {
  // All colliders of a body share the body's id, so a body resting on one floor with three
  // colliders still makes a single reported pair. Any other kind must have a collider here.
  if (p.kind == PhysicsProxy::Kind::Body) return p.body->Id();
  return p.collider->Id();
}

// By the serials kept in the records: a side destroyed since the last step still sorts where it did.
bool OwnersLess(uint64_t a0, uint64_t b0, uint64_t a1, uint64_t b1) { return a0 != a1 ? a0 < a1 : b0 < b1; }

}  // namespace

void PhysicsWorld::CollectReports() {
  const auto velocityOf = [](const PhysicsProxy& p) {
    // By now the solver has changed a dynamic body's velocity, so the one saved before the step is
    // used. Sides that are not bodies count as standing still.
    if (p.kind != PhysicsProxy::Kind::Body) return Vector3::Zero();
    // Kinematic bodies get their velocity from the move Bullet just made.
    return p.body->isKinematic ? FromBt(p.body->body_->getLinearVelocity()) : p.body->preStepVelocity_;
  };
  // After the swap in Dispatch these hold the lists from two collections ago; the previous ones
  // stay untouched for the comparison. contacts_ has no such second copy, so earlier contact
  // points are lost here.
  pairs_.clear();
  contacts_.clear();
  overlaps_.clear();
  btCollisionDispatcher& dispatcher = bt_->dispatcher;
  const int manifolds = dispatcher.getNumManifolds();
  for (int m = 0; m < manifolds; ++m) {
    const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
    const int n = manifold->getNumContacts();
    // Bullet keeps a manifold while the bounding boxes overlap, even when the shapes have no
    // contact point.
    if (n == 0) continue;
    const btCollisionObject* o0 = manifold->getBody0();
    const btCollisionObject* o1 = manifold->getBody1();
    const PhysicsProxy* p0 = ProxyOf(o0);
    const PhysicsProxy* p1 = ProxyOf(o1);
    if (!p0 || !p1) continue;
    if (p0->kind == PhysicsProxy::Kind::Trigger || p1->kind == PhysicsProxy::Kind::Trigger) {
      for (int i = 0; i < n; ++i) {
        const btManifoldPoint& pt = manifold->getContactPoint(i);
        // A positive distance is a gap. Triggers need real overlap: a gap of 0.005 is skipped
        // here, though it counts as touching between solid sides.
        if (pt.getDistance() > 0) continue;
        const Collider* c0 = PointCollider(pt.m_partId0, pt.m_index0, *p0);
        const Collider* c1 = PointCollider(pt.m_partId1, pt.m_index1, *p1);
        if (!c0 || !c1 || c0 == c1) continue;
        const ObjectId x = c0->Id(), y = c1->Id();
        const uint64_t sx = Object::Serial(x), sy = Object::Serial(y);
        // The lower serial goes first, so the same two colliders give the same record whichever
        // way round Bullet lists them. Removing duplicates and matching against the previous list
        // both depend on this.
        overlaps_.push_back(sx < sy ? Overlap{x, y, sx, sy} : Overlap{y, x, sy, sx});
      }
      continue;
    }
    bool touching = false;
    for (int i = 0; i < n && !touching; ++i) {
      const btManifoldPoint& pt = manifold->getContactPoint(i);
      // A point at distance 0.03 without impulse is only near, but with an impulse the solver has
      // acted on it, so it counts.
      touching = pt.getDistance() <= kContactOffset || pt.getAppliedImpulse() > 0;
    }
    if (!touching) continue;
    const ObjectId k0 = OwnerOf(*p0), k1 = OwnerOf(*p1);
    // With serials 9 for o0 and 4 for o1 this is true: o1 becomes side a, and normal, impulse and
    // colliders are turned round to match.
    const bool swap = IdLess(k1, k0);
    Pair pair;
    pair.firstContact = static_cast<uint32_t>(contacts_.size());
    btVector3 impulse0(0, 0, 0);  // on o0
    const Collider* first0 = nullptr;
    const Collider* first1 = nullptr;
    for (int i = 0; i < n; ++i) {
      const btManifoldPoint& pt = manifold->getContactPoint(i);
      const btVector3& normal = pt.m_normalWorldOnB;  // from o1 towards o0
      // Summed before the distance test below, so the impulse covers all points of the manifold
      // while the contact list gets only the touching ones.
      impulse0 += normal * pt.getAppliedImpulse() + pt.m_lateralFrictionDir1 * pt.m_appliedImpulseLateral1 +
                  pt.m_lateralFrictionDir2 * pt.m_appliedImpulseLateral2;
      if (pt.getDistance() > kContactOffset && pt.getAppliedImpulse() <= 0) continue;
      const Collider* c0 = PointCollider(pt.m_partId0, pt.m_index0, *p0);
      const Collider* c1 = PointCollider(pt.m_partId1, pt.m_index1, *p1);
      if (!first0) first0 = c0;
      if (!first1) first1 = c1;
      RawContact rc;
      rc.point = FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
      rc.normalOnA = swap ? -FromBt(normal) : FromBt(normal);
      rc.separation = pt.getDistance();
      const ObjectId id0 = c0 ? c0->Id() : ObjectId{}, id1 = c1 ? c1->Id() : ObjectId{};
      rc.colliderA = swap ? id1 : id0;
      rc.colliderB = swap ? id0 : id1;
      contacts_.push_back(rc);
    }
    pair.contactCount = static_cast<uint32_t>(contacts_.size()) - pair.firstContact;
    PairSide s0{k0, Object::Serial(k0), p0->body ? p0->body->Id() : ObjectId{},
                first0 ? first0->Id() : ObjectId{}, velocityOf(*p0)};
    PairSide s1{k1, Object::Serial(k1), p1->body ? p1->body->Id() : ObjectId{},
                first1 ? first1->Id() : ObjectId{}, velocityOf(*p1)};
    pair.a = swap ? s1 : s0;
    pair.b = swap ? s0 : s1;
    pair.impulseOnA = swap ? -FromBt(impulse0) : FromBt(impulse0);
    // False once both sides sleep. The pair stays in the list, so falling asleep reports neither a
    // stay nor an exit.
    pair.awake = o0->isActive() || o1->isActive();
    pairs_.push_back(pair);
  }
  // Brings fragments with the same owners next to each other and gives both lists the order the
  // merge in Dispatch relies on.
  std::sort(pairs_.begin(), pairs_.end(), [](const Pair& x, const Pair& y) {
    return OwnersLess(x.a.serial, x.b.serial, y.a.serial, y.b.serial);
  });
  std::sort(overlaps_.begin(), overlaps_.end(),
            [](const Overlap& p, const Overlap& q) { return OwnersLess(p.sx, p.sy, q.sx, q.sy); });
  // Two colliders meeting in four points gave four equal records; sorting made them neighbours,
  // which std::unique needs.
  overlaps_.erase(std::unique(overlaps_.begin(), overlaps_.end(),
                              [](const Overlap& p, const Overlap& q) { return p.x == q.x && p.y == q.y; }),
                  overlaps_.end());
}

// Appends to targets_ without clearing it, so a caller can gather from two objects.
void PhysicsWorld::CollectTargets(SceneObject* object, uint32_t hook) {
  if (!object) return;
  for (size_t i = 0; i < object->ComponentCount(); ++i) {
    Component* c = object->ComponentAt(i);
    if ((c->Hooks() & hook) && c->IsActiveAndEnabled()) targets_.push_back(c->Id());
  }
}

// `run` is the first of the pair's fragments (consecutive entries of the list it lives in).
void PhysicsWorld::DeliverCollision(const PairSide& self, const PairSide& other, const Pair& run, bool isA,
                                    int phase) {
  auto* selfBody = static_cast<RigidBody*>(Object::Resolve(self.body));
  auto* selfCollider = dynamic_cast<Collider*>(Object::Resolve(self.collider));
  auto* otherCollider = dynamic_cast<Collider*>(Object::Resolve(other.collider));
  if (!otherCollider || (!selfBody && !selfCollider)) return;  // a side is gone: nothing to say
  // The side had a body that is now gone. Without this test its surviving collider would be
  // reported to as if it were static.
  if (!self.body.IsNone() && !selfBody) return;

  targets_.clear();
  SceneObject* primary = selfBody ? &selfBody->Owner() : &selfCollider->Owner();
  CollectTargets(primary, kHookCollision);
  // When body and collider sit on the same object, a second pass would call its hooks twice.
  if (selfCollider && &selfCollider->Owner() != primary)
    CollectTargets(&selfCollider->Owner(), kHookCollision);
  if (targets_.empty()) return;

  // One record is refilled for every delivery; entries of contacts beyond contactCount are left
  // over from earlier ones.
  Collision& r = report_;
  r.collider = otherCollider;
  r.gameObject = &otherCollider->Owner();
  r.rigidbody.SetId(other.body);
  // The other side's motion as seen from self: falling at (0, -5, 0) onto a static floor gives (0,
  // 5, 0).
  r.relativeVelocity = other.velocity - self.velocity;
  r.impulse = Vector3::Zero();
  r.contactCount = 0;
  // On exit, run comes from the previous list and its firstContact indexes contacts that have been
  // overwritten, so impulse and count stay zero.
  if (phase != kExit) {
    // The fragments of this pair follow `run` in the current list.
    const Pair* p = &run;
    const Pair* end = pairs_.data() + pairs_.size();
    for (; p != end && p->a.owner == run.a.owner && p->b.owner == run.b.owner; ++p) {
      r.impulse += isA ? p->impulseOnA : -p->impulseOnA;
      // A full contact array ends only this inner loop; impulses of later fragments are still
      // added.
      for (uint32_t k = 0; k < p->contactCount && r.contactCount < Collision::kMaxContacts; ++k) {
        const RawContact& rc = contacts_[p->firstContact + k];
        ContactPoint& cp = r.contacts[r.contactCount++];
        cp.point = rc.point;
        cp.normal = isA ? rc.normalOnA : -rc.normalOnA;
        cp.separation = rc.separation;
        cp.thisCollider.SetId(isA ? rc.colliderA : rc.colliderB);
        cp.otherCollider.SetId(isA ? rc.colliderB : rc.colliderA);
      }
    }
  }
  for (size_t i = 0; i < targets_.size(); ++i) {
    auto* c = static_cast<Component*>(Object::Resolve(targets_[i]));
    if (!c || !c->IsActiveAndEnabled()) continue;
    switch (phase) {
      case kEnter:
        c->OnCollisionEnter(r);
        break;
      case kStay:
        c->OnCollisionStay(r);
        break;
      default:
        c->OnCollisionExit(r);
        break;
    }
    if (dead_) return;
  }
}

void PhysicsWorld::DispatchCollision(const Pair& run, int phase) {
  DeliverCollision(run.a, run.b, run, true, phase);
  if (dead_) return;
  DeliverCollision(run.b, run.a, run, false, phase);
}

void PhysicsWorld::DeliverTrigger(ObjectId selfId, ObjectId otherId, bool enter) {
  auto* self = dynamic_cast<Collider*>(Object::Resolve(selfId));
  auto* other = dynamic_cast<Collider*>(Object::Resolve(otherId));
  if (!self || !other) return;
  targets_.clear();
  CollectTargets(&self->Owner(), kHookTrigger);
  if (RigidBody* rb = self->AttachedRigidbody(); rb && &rb->Owner() != &self->Owner())
    CollectTargets(&rb->Owner(), kHookTrigger);
  for (size_t i = 0; i < targets_.size(); ++i) {
    auto* c = static_cast<Component*>(Object::Resolve(targets_[i]));
    // Resolved anew for each target, since the hook just called may have destroyed the other
    // collider.
    other = dynamic_cast<Collider*>(Object::Resolve(otherId));
    if (!c || !other || !c->IsActiveAndEnabled()) continue;
    if (enter) {
      c->OnTriggerEnter(*other);
    } else {
      c->OnTriggerExit(*other);
    }
    if (dead_) return;
  }
}

void PhysicsWorld::Dispatch() {
  // Nothing below returns early; dead_ only ends the loops, so the flag is cleared on every normal
  // way out.
  dispatching_ = true;
  const auto sameKey = [](const Pair& x, const Pair& y) {
    return x.a.owner == y.a.owner && x.b.owner == y.b.owner;
  };
  // Walk both sorted lists run by run.
  size_t i = 0, j = 0;
  // With serial pairs (1,4), (2,3) now and (1,4), (1,7) before, this gives a stay for (1,4), an
  // exit for (1,7), then an enter for (2,3).
  while (!dead_ && (i < pairs_.size() || j < previousPairs_.size())) {
    const bool haveNew = i < pairs_.size(), haveOld = j < previousPairs_.size();
    if (haveNew && haveOld && sameKey(pairs_[i], previousPairs_[j])) {
      if (pairs_[i].awake) DispatchCollision(pairs_[i], kStay);
    } else if (haveNew && (!haveOld || OwnersLess(pairs_[i].a.serial, pairs_[i].b.serial,
                                                  previousPairs_[j].a.serial, previousPairs_[j].b.serial))) {
      DispatchCollision(pairs_[i], kEnter);
      // DeliverCollision already merged all fragments of the run, so the rest are stepped over to
      // report the pair once.
      const size_t start = i;
      while (i < pairs_.size() && sameKey(pairs_[i], pairs_[start])) ++i;
      continue;
    } else {
      DispatchCollision(previousPairs_[j], kExit);
      const size_t start = j;
      while (j < previousPairs_.size() && sameKey(previousPairs_[j], previousPairs_[start])) ++j;
      continue;
    }
    // Both runs are skipped separately because a pair may have, say, two manifolds now and one
    // before.
    const size_t si = i, sj = j;
    while (i < pairs_.size() && sameKey(pairs_[i], pairs_[si])) ++i;
    while (j < previousPairs_.size() && sameKey(previousPairs_[j], previousPairs_[sj])) ++j;
  }

  const auto sameOverlap = [](const Overlap& p, const Overlap& q) { return p.x == q.x && p.y == q.y; };
  i = 0;
  j = 0;
  // Overlaps are unique, so each side moves one entry at a time. A lasting overlap is passed over
  // without a report.
  while (!dead_ && (i < overlaps_.size() || j < previousOverlaps_.size())) {
    const bool haveNew = i < overlaps_.size(), haveOld = j < previousOverlaps_.size();
    if (haveNew && haveOld && sameOverlap(overlaps_[i], previousOverlaps_[j])) {
      ++i;
      ++j;
    } else if (haveNew && (!haveOld || OwnersLess(overlaps_[i].sx, overlaps_[i].sy, previousOverlaps_[j].sx,
                                                  previousOverlaps_[j].sy))) {
      const Overlap o = overlaps_[i++];
      DeliverTrigger(o.x, o.y, true);
      if (!dead_) DeliverTrigger(o.y, o.x, true);
    } else {
      // If the overlap ended because either collider was destroyed, DeliverTrigger finds it gone
      // and no exit is sent.
      const Overlap o = previousOverlaps_[j++];
      DeliverTrigger(o.x, o.y, false);
      if (!dead_) DeliverTrigger(o.y, o.x, false);
    }
  }

  for (size_t k = 0; k < broken_.size() && !dead_; ++k) {
    auto* joint = static_cast<Joint*>(Object::Resolve(broken_[k]));
    if (!joint) continue;
    // Read before any hook runs, because a hook may destroy the joint.
    const float force = joint->brokenBy_;
    targets_.clear();
    CollectTargets(&joint->Owner(), kHookJointBreak);
    for (size_t t = 0; t < targets_.size(); ++t) {
      auto* c = static_cast<Component*>(Object::Resolve(targets_[t]));
      if (c && c->IsActiveAndEnabled()) c->OnJointBreak(force);
      if (dead_) break;
    }
    // Resolved again so that a joint already destroyed by a hook is not destroyed through a stale
    // pointer.
    if (Object::Resolve(broken_[k])) runtime_->Destroy(joint);
  }
  broken_.clear();

  // This step's lists become the ones the next Dispatch compares against. Swapping instead of
  // copying also keeps both buffers' memory for reuse.
  pairs_.swap(previousPairs_);
  overlaps_.swap(previousOverlaps_);
  dispatching_ = false;
}

}  // namespace engine
