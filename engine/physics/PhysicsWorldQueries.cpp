// Ray and shape casts. Bullet's broadphase finds the candidate objects; each collider (a compound's
// children one by one) is then tested on its own, so layer masks and trigger filtering apply per
// collider and every hit names its collider.
#include <cmath>

#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldBullet.h"
#include "engine/physics/RigidBody.h"

namespace engine {

using bt::FromBt;
using bt::ToBt;

// Runs the world's casts as a funnel. The public casts flush pending structure first, clamp the
// length and walk both broadphase trees for objects whose boxes the path may cross; each collider
// found is filtered and only then given to Bullet's exact test. Results travel as fractions of the
// clamped length, so one length must serve both the cast's end point and the conversion back to a
// distance. The controller's sweep shares the same funnel but leaves flushing to its caller.
template <typename Visit>
struct PhysicsWorld::CandidateCallback : btBroadphaseRayCallback {
  CandidateCallback(const btVector3& from, const btVector3& to, Visit& v) : visit(v) {
    btVector3 direction = to - from;
    const btScalar length = direction.length();
    if (length > 0) direction /= length;
    for (int i = 0; i < 3; ++i) {
      // Bullet's box test multiplies by these inverses, so a zero component gets a huge number
      // instead of a division by zero. A ray from (0,0,0) to (0,0,10) gives direction (0,0,1),
      // inverses (large, large, 1) and a lambda limit of 10.
      m_rayDirectionInverse[i] = direction[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / direction[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    m_lambda_max = direction.dot(to - from);
  }
  bool process(const btBroadphaseProxy* proxy) override {
    visit(static_cast<btCollisionObject*>(proxy->m_clientObject));
    return true;
  }
  Visit& visit;
};

template <typename Visit>
void PhysicsWorld::ForEachCandidate(const Vector3& from, const Vector3& to, const Vector3& halfExtent,
                                    Visit&& visit) const {
  // Must come before the tree walks: query-only objects that follow bodies may still have boxes at
  // their old poses and would be missed.
  RefreshQueryOnly();
  CandidateCallback<std::remove_reference_t<Visit>> callback(ToBt(from), ToBt(to), visit);
  // The half extent fattens the boxes tested, so the path of a thick shape can be walked as a thin
  // ray. With 0.5 on each axis, an object whose box lies 0.4 to the side is still a candidate.
  // Candidates come in no order of distance.
  bt_->broadphase.rayTest(ToBt(from), ToBt(to), callback, -ToBt(halfExtent), ToBt(halfExtent));
  bt_->queries.rayTest(ToBt(from), ToBt(to), callback, -ToBt(halfExtent), ToBt(halfExtent));
}

namespace {

// Calls test(object, collider, shape, worldTransform) for each collider of a candidate object.
template <typename Test>
void ForEachCollider(btCollisionObject* object, Test&& test) {
  const PhysicsProxy* proxy = ProxyOf(object);
  if (!proxy) return;
  if (proxy->kind == PhysicsProxy::Kind::Body) {
    // A body without a compound, such as one holding the empty shape, has no colliders to test and
    // is skipped.
    auto* compound = dynamic_cast<const btCompoundShape*>(object->getCollisionShape());
    if (!compound) return;
    for (int i = 0; i < compound->getNumChildShapes(); ++i) {
      const btCollisionShape* shape = compound->getChildShape(i);
      auto* c = static_cast<Collider*>(shape->getUserPointer());
      // A child's pose is relative to its body, so the two are multiplied: an unrotated body at
      // (0,5,0) with a child at (1,0,0) puts the shape at (1,5,0). The product is a temporary that
      // lives only for this call, so a test must not keep its address for later.
      if (c) test(object, *c, shape, object->getWorldTransform() * compound->getChildTransform(i));
    }
  } else if (proxy->collider) {
    test(object, *proxy->collider, object->getCollisionShape(), object->getWorldTransform());
  }
}

// Keeps the nearest hit over every test it is passed to. The caller must point world at the tested
// shape's transform before each test, because a local normal is rotated by it.
struct RayCallback : btCollisionWorld::RayResultCallback {
  btVector3 normal;
  int triangle = -1;
  const btTransform* world = nullptr;
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // An equal fraction gets through and overwrites the stored normal and triangle.
    if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    // hasHit() looks at this pointer, and RaycastNonAlloc relies on it.
    m_collisionObject = r.m_collisionObject;
    normal = normalInWorldSpace ? r.m_hitNormalLocal : world->getBasis() * r.m_hitNormalLocal;
    // The index is taken only when Bullet supplies shape info with a valid part; otherwise it
    // stays -1.
    triangle =
        r.m_localShapeInfo && r.m_localShapeInfo->m_shapePart >= 0 ? r.m_localShapeInfo->m_triangleIndex : -1;
    return r.m_hitFraction;
  }
};

struct ConvexCallback : btCollisionWorld::ConvexResultCallback {
  btVector3 normal, point;
  btVector3 motion;  // cast direction (not unit)
  const btCollisionObject* object = nullptr;
  bool onlyAgainst = false;  // skip surfaces the cast moves away from (the controller starts touching)
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    (void)normalInWorldSpace;  // Bullet reports convex casts in world space
    btVector3 n = r.m_hitNormalLocal;
    if (n.length2() > 0) n.normalize();
    // The motion is not unit, so the threshold scales with its length. For motion (0,0,2), a floor
    // normal (0,1,0) gives 0 and is skipped, while a facing wall (0,0,-1) gives -2 and counts.
    // Returning the old fraction keeps a skipped surface from shortening the sweep.
    if (onlyAgainst && n.dot(motion) >= -1e-4f) return m_closestHitFraction;
    if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    object = r.m_hitCollisionObject;
    normal = n;
    point = r.m_hitPointLocal;
    return r.m_hitFraction;
  }
};

RigidBody* BodyOf(const btCollisionObject* object) {
  const PhysicsProxy* p = ProxyOf(object);
  return p ? p->body : nullptr;
}

}  // namespace

bool PhysicsWorld::HitTriggers(QueryTriggerInteraction q) const {
  return q == QueryTriggerInteraction::UseGlobal ? settings_.queriesHitTriggers
                                                 : q == QueryTriggerInteraction::Collide;
}

bool PhysicsWorld::Accepts(const Collider& c, uint32_t layerMask, bool hitTriggers,
                           const RigidBody* ignore) const {
  // Masking with 31 keeps the shift within the 32 bits of the mask. With the default mask, layer 2
  // finds its bit clear and is refused, while layer 0 passes.
  if (!((layerMask >> (c.Owner().Layer() & 31)) & 1u)) return false;
  if (c.builtTrigger_ && !hitTriggers) return false;
  return !ignore || c.AttachedRigidbody() != ignore;
}

// Turns an infinite or very long distance into one that just clears the bounds of both trees;
// finite distances under 10000 are returned as they are. From (0,0,0), with bounds from (0,0,0) to
// (3,4,12), the farthest corner is 13 away, so an infinite ray becomes 14 long.
float PhysicsWorld::ClampDistance(const Vector3& origin, float maxDistance) const {
  if (std::isfinite(maxDistance) && maxDistance < 1e4f) return maxDistance;
  // Far enough to leave everything there is, short enough to keep the ray's precision.
  btVector3 lo, hi;
  bt_->broadphase.getBroadphaseAabb(lo, hi);
  if (bt_->queries.m_sets[0].m_root) {
    // Followers must be moved to their bodies before the bounds are read, or the ray could end
    // short of them.
    RefreshQueryOnly();
    btVector3 qlo, qhi;
    bt_->queries.getBroadphaseAabb(qlo, qhi);
    lo.setMin(qlo);
    hi.setMax(qhi);
  }
  const btVector3 o = ToBt(origin);
  float reach = 0;
  for (int i = 0; i < 8; ++i) {
    const btVector3 corner((i & 1) ? hi.x() : lo.x(), (i & 2) ? hi.y() : lo.y(), (i & 4) ? hi.z() : lo.z());
    reach = std::max(reach, (corner - o).length());
  }
  // The extra unit carries the ray past the farthest corner and keeps the length above zero even
  // when the bounds shrink to the origin point.
  return std::min(maxDistance, reach + 1.0f);
}

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                           float maxDistance, uint32_t layerMask, QueryTriggerInteraction triggers,
                           const RigidBody* ignore) {
  // Brings in bodies, colliders and shape edits made since the last step, so it has to run before
  // anything reads the trees.
  Flush();
  const Vector3 dir = direction.Normalized();
  // Written as a negation so that a NaN distance is refused along with zero and negative ones. On
  // a false return, hit is left untouched.
  if (dir == Vector3::Zero() || !(maxDistance > 0)) return false;
  const float length = ClampDistance(origin, maxDistance);
  const bool hitTriggers = HitTriggers(triggers);
  const btTransform from(btQuaternion::getIdentity(), ToBt(origin));
  const btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * length));
  RayCallback cb;
  const Collider* best = nullptr;
  btVector3 bestNormal;
  int bestTriangle = -1;
  const btCollisionObject* bestObject = nullptr;
  ForEachCandidate(origin, origin + dir * length, Vector3::Zero(), [&](btCollisionObject* object) {
    ForEachCollider(object, [&](btCollisionObject* o, const Collider& c, const btCollisionShape* shape,
                                const btTransform& world) {
      // Filtering comes before the exact test, since a refused collider would otherwise shorten
      // the shared fraction and hide accepted ones behind it.
      if (!Accepts(c, layerMask, hitTriggers, ignore)) return;
      const btScalar before = cb.m_closestHitFraction;
      cb.world = &world;
      btCollisionWorld::rayTestSingle(from, to, o, shape, world, cb);
      // Only a strictly nearer hit replaces the best. The details are copied out because a later
      // collider at the same fraction overwrites the callback's fields, and the normal would then
      // belong to another collider than the one reported.
      if (cb.m_closestHitFraction < before) {
        best = &c;
        bestNormal = cb.normal;
        bestTriangle = cb.triangle;
        bestObject = o;
      }
    });
  });
  if (!best) return false;
  // The fraction is of the clamped length: 0.25 on a 20 unit ray is a distance of 5.
  hit.distance = cb.m_closestHitFraction * length;
  hit.point = origin + dir * hit.distance;
  hit.normal = FromBt(bestNormal).Normalized();
  hit.collider = const_cast<Collider*>(best);
  hit.rigidbody = BodyOf(bestObject);
  hit.triangleIndex = bestTriangle;
  return true;
}

int PhysicsWorld::RaycastNonAlloc(const Vector3& origin, const Vector3& direction, RaycastHit* hits,
                                  int capacity, float maxDistance, uint32_t layerMask,
                                  QueryTriggerInteraction triggers, const RigidBody* ignore) {
  Flush();
  const Vector3 dir = direction.Normalized();
  if (!hits || capacity <= 0 || dir == Vector3::Zero() || !(maxDistance > 0)) return 0;
  const float length = ClampDistance(origin, maxDistance);
  const bool hitTriggers = HitTriggers(triggers);
  const btTransform from(btQuaternion::getIdentity(), ToBt(origin));
  const btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * length));
  int count = 0;
  ForEachCandidate(origin, origin + dir * length, Vector3::Zero(), [&](btCollisionObject* object) {
    ForEachCollider(object, [&](btCollisionObject* o, const Collider& c, const btCollisionShape* shape,
                                const btTransform& world) {
      if (!Accepts(c, layerMask, hitTriggers, ignore)) return;
      // A fresh callback for each collider starts again at the full length; a shared one would
      // drop hits that lie behind the nearest.
      RayCallback cb;
      cb.world = &world;
      btCollisionWorld::rayTestSingle(from, to, o, shape, world, cb);
      if (!cb.hasHit()) return;
      const float distance = cb.m_closestHitFraction * length;
      // Keep the nearest `capacity` hits in order: insertion into the caller's array.
      if (count == capacity && hits[capacity - 1].distance <= distance) return;
      // When the array is full, the new hit takes over the farthest slot. With capacity 3 and
      // distances 2, 5, 9, a hit at 4 starts at slot 2, moves 5 over the 9 and lands in slot 1,
      // leaving 2, 4, 5. At equal distances the earlier hit stays in front.
      int slot = count < capacity ? count++ : capacity - 1;
      while (slot > 0 && hits[slot - 1].distance > distance) {
        hits[slot] = hits[slot - 1];
        --slot;
      }
      RaycastHit& h = hits[slot];
      h.distance = distance;
      h.point = origin + dir * distance;
      h.normal = FromBt(cb.normal).Normalized();
      h.collider = const_cast<Collider*>(&c);
      h.rigidbody = BodyOf(o);
      h.triangleIndex = cb.triangle;
    });
  });
  return count;
}

bool PhysicsWorld::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                              float maxDistance, uint32_t layerMask, QueryTriggerInteraction triggers,
                              const RigidBody* ignore) {
  Flush();
  const Vector3 dir = direction.Normalized();
  if (dir == Vector3::Zero() || !(maxDistance > 0) || !(radius > 0)) return false;
  const float length = ClampDistance(origin, maxDistance);
  const bool hitTriggers = HitTriggers(triggers);
  btSphereShape sphere(radius);
  const btTransform from(btQuaternion::getIdentity(), ToBt(origin));
  const btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * length));
  ConvexCallback cb;
  cb.motion = ToBt(dir);
  const Collider* best = nullptr;
  const btCollisionObject* bestObject = nullptr;
  btVector3 bestNormal, bestPoint;
  // The radius goes in as half extent so that objects the centre line misses but the sphere can
  // touch become candidates.
  ForEachCandidate(origin, origin + dir * length, Vector3{radius, radius, radius},
                   [&](btCollisionObject* object) {
                     ForEachCollider(object, [&](btCollisionObject* o, const Collider& c,
                                                 const btCollisionShape* shape, const btTransform& world) {
                       if (!Accepts(c, layerMask, hitTriggers, ignore)) return;
                       const btScalar before = cb.m_closestHitFraction;
                       btCollisionWorld::objectQuerySingle(&sphere, from, to, o, shape, world, cb, 0);
                       if (cb.m_closestHitFraction < before) {
                         best = &c;
                         bestObject = o;
                         bestNormal = cb.normal;
                         bestPoint = cb.point;
                       }
                     });
                   });
  if (!best) return false;
  hit.distance = cb.m_closestHitFraction * length;
  // The contact point comes from Bullet, because origin plus direction times distance would give
  // the sphere's centre, a radius away from the surface.
  hit.point = FromBt(bestPoint);
  hit.normal = FromBt(bestNormal);
  hit.collider = const_cast<Collider*>(best);
  hit.rigidbody = BodyOf(bestObject);
  hit.triangleIndex = -1;
  return true;
}

// Does not flush, so structural changes still pending are not seen unless the caller flushed. The
// shape keeps its identity rotation along the way, and normal, fraction and point are written only
// when something was hit.
bool PhysicsWorld::SweepConvex(const btConvexShape& shape, const Vector3& from, const Vector3& to,
                               uint32_t layerMask, const Collider* self, Vector3& normal, float& fraction,
                               Vector3& point) const {
  const btTransform fromT(btQuaternion::getIdentity(), ToBt(from));
  const btTransform toT(btQuaternion::getIdentity(), ToBt(to));
  btVector3 lo, hi;
  shape.getAabb(btTransform::getIdentity(), lo, hi);
  ConvexCallback cb;
  cb.motion = ToBt(to - from);
  cb.onlyAgainst = true;
  bool any = false;
  // Half the size of the shape's box, so (-0.5,-1,-0.5) to (0.5,1,0.5) gives (0.5,1,0.5). The
  // box's own centre is dropped, which expects a shape centred on its origin.
  ForEachCandidate(from, to, FromBt((hi - lo) * 0.5f), [&](btCollisionObject* object) {
    ForEachCollider(object, [&](btCollisionObject* o, const Collider& c, const btCollisionShape* s,
                                const btTransform& world) {
      // The moving collider is left out because the sweep begins inside it, and triggers never
      // block whatever the global query setting says.
      if (&c == self || c.builtTrigger_ || !Accepts(c, layerMask, false, nullptr)) return;
      const btScalar before = cb.m_closestHitFraction;
      btCollisionWorld::objectQuerySingle(&shape, fromT, toT, o, s, world, cb, 0);
      if (cb.m_closestHitFraction < before) any = true;
    });
  });
  if (!any) return false;
  fraction = cb.m_closestHitFraction;
  normal = FromBt(cb.normal);
  point = FromBt(cb.point);
  return true;
}

}  // namespace engine
