#include "engine/physics/PhysicsWorldBullet.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/Collider.h"

namespace engine {

// --- Bullet callbacks ------------------------------------------------------------------------------

namespace {

Collider* ColliderOfShape(const btCollisionShape* shape) {
  return shape ? static_cast<Collider*>(shape->getUserPointer()) : nullptr;
}

// The collider a contact belongs to: the nearest shape up the wrapper chain that carries one (a
// triangle of a mesh, a child of a compound), else the standalone object's collider.
Collider* ColliderOfWrapper(const btCollisionObjectWrapper* w) {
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
  if (!c0 || !c1 || !c0->World()) return true;
  return c0->World()->Settings().LayersCollide(c0->Owner().Layer(), c1->Owner().Layer());
}

bool Moves(const PhysicsProxy& p) {
  return p.kind == PhysicsProxy::Kind::Body || p.kind == PhysicsProxy::Kind::Controller || p.onBody;
}

}  // namespace

bool OverlapFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  const PhysicsProxy* a = ProxyOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
  const PhysicsProxy* b = ProxyOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
  if (!a || !b) return false;
  if (a->owner && a->owner == b->owner) return false;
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
    normal = normal.fuzzyZero() ? btVector3(0, 1, 0) : normal.normalized();
    const btVector3 middle = (ta.getOrigin() + tb.getOrigin()) * 0.5f;
    if (manifold_->getNumContacts() == 1 && manifold_->getBody0() == w0->getCollisionObject()) {
      // Still overlapping: the point keeps the colliders it was tagged with and follows the boxes.
      btManifoldPoint& pt = manifold_->getContactPoint(0);
      pt.m_normalWorldOnB = normal;
      pt.m_positionWorldOnB = middle;
      pt.m_positionWorldOnA = middle - normal * depth;
      pt.m_localPointA = ta.invXform(pt.m_positionWorldOnA);
      pt.m_localPointB = tb.invXform(middle);
      pt.setDistance(-depth);
      return;
    }
    manifold_->clearManifold();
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
  const bool trigger =
      !w0->getCollisionObject()->hasContactResponse() || !w1->getCollisionObject()->hasContactResponse();
  if (!trigger) return solid->CreateCollisionAlgorithm(info, w0, w1);
  void* memory = info.m_dispatcher1->allocateCollisionAlgorithm(sizeof(TriggerBoxBoxAlgorithm));
  return new (memory) TriggerBoxBoxAlgorithm(info, w0, w1);
}

PhysicsWorld::Bullet::Bullet() {
  boxBox.solid = config.getCollisionAlgorithmCreateFunc(BOX_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE);
  dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &boxBox);
  broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
  broadphase.m_deferedcollide = true;
  queries.m_deferedcollide = true;
  // Only what is awake has its box brought up to date in a step. Static colliders sleep and are
  // updated when code moves them (SyncStandalone): refreshing every one of them in every step kept
  // them all among the broad phase's moving leaves, paired against each other again each step.
  world.setForceUpdateAllAabbs(false);
  queries.getOverlappingPairCache()->setOverlapFilterCallback(&noPairs);
  gContactAddedCallback = &OnContactAdded;
  gCompoundChildShapePairCallback = &ChildPairAllowed;
  gCompoundCompoundChildShapePairCallback = &ChildPairAllowed;
}

}  // namespace engine
