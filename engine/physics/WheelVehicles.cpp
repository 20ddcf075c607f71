#include "engine/physics/WheelVehicles.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsProxy.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereSweeps.h"
#include "engine/physics/WheelCollider.h"

namespace engine {
namespace {

// The cosine of the steepest contact a wheel takes as ground: 45 degrees.
constexpr btScalar kSteepestRoad = 0.7071f;

using bt::FromBt;
using bt::ToBt;

// Gathers what the broad phase has in the box around a vehicle's wheel casts, minus the vehicle
// itself, triggers, walkers and layers the vehicle does not collide with.
struct CandidateGatherer : btBroadphaseAabbCallback {
  const btCollisionObject* self = nullptr;
  uint32_t collidesWith = ~0u;
  std::vector<const btCollisionObject*>* out = nullptr;

  bool process(const btBroadphaseProxy* proxy) override {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!object || object == self) return true;
    if (object->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) return true;
    const auto* p = static_cast<const PhysicsProxy*>(object->getUserPointer());
    if (p) {
      if (p->kind == PhysicsProxy::Kind::Trigger || p->kind == PhysicsProxy::Kind::Controller) return true;
      if ((p->layers & collidesWith) == 0) return true;
    }
    out->push_back(object);
    return true;
  }
};

// The nearest hit of one sphere sweep, with the compound child it hit.
struct SweepResult : btCollisionWorld::ClosestConvexResultCallback {
  SweepResult(const btVector3& from, const btVector3& to) : ClosestConvexResultCallback(from, to) {}
  int part = -1;
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
  }
};

// Boxes (ground slabs, ramps, platforms) and meshes (tracks, terrain) the casts meet analytically.
bool Analytic(int shapeType) {
  return shapeType == BOX_SHAPE_PROXYTYPE || shapeType == TRIANGLE_MESH_SHAPE_PROXYTYPE;
}

Collider* ResolveCollider(const btCollisionObject* object, int part) {
  const auto* p = static_cast<const PhysicsProxy*>(object->getUserPointer());
  if (!p) return nullptr;
  if (p->collider) return p->collider;
  if (!p->body) return nullptr;
  const auto& colliders = p->body->Colliders();
  // The compound's children follow the body's collider list; triggers are not in the compound.
  int solid = 0;
  Collider* first = nullptr;
  for (Collider* c : colliders) {
    if (c->isTrigger) continue;
    if (!first) first = c;
    if (solid++ == part) return c;
  }
  return first;
}

Matrix4x4 ToMatrix(const btMatrix3x3& m) {
  Matrix4x4 out = Matrix4x4::Identity();
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out.m[c * 4 + r] = m[r][c];
  return out;
}

}  // namespace

WheelVehicles::Vehicle* WheelVehicles::Find(const RigidBody& body) const {
  for (const auto& v : vehicles_)
    if (v->body == &body) return v.get();
  return nullptr;
}

void WheelVehicles::Add(WheelCollider& wheel) {
  RigidBody* body = wheel.body_;
  if (!body) return;
  Vehicle* v = Find(*body);
  if (!v) {
    vehicles_.push_back(std::make_unique<Vehicle>());
    v = vehicles_.back().get();
    v->body = body;
  }
  if (std::find(v->wheels.begin(), v->wheels.end(), &wheel) == v->wheels.end()) {
    v->wheels.push_back(&wheel);
    v->solve.push_back(&wheel.state_);
  }
  v->shareDirty = true;
  if (wheel.substepsSet_) {
    v->speedThreshold = wheel.substepThreshold_;
    v->stepsBelow = std::max(1, wheel.substepsBelow_);
    v->stepsAbove = std::max(1, wheel.substepsAbove_);
  }
}

void WheelVehicles::Remove(WheelCollider& wheel) {
  for (auto it = vehicles_.begin(); it != vehicles_.end(); ++it) {
    Vehicle& v = **it;
    auto w = std::find(v.wheels.begin(), v.wheels.end(), &wheel);
    if (w == v.wheels.end()) continue;
    v.solve.erase(v.solve.begin() + (w - v.wheels.begin()));
    v.wheels.erase(w);
    v.shareDirty = true;
    if (v.wheels.empty()) vehicles_.erase(it);
    return;
  }
}

void WheelVehicles::BodyGone(const RigidBody& body) {
  for (auto it = vehicles_.begin(); it != vehicles_.end(); ++it) {
    if ((*it)->body != &body) continue;
    for (WheelCollider* wheel : (*it)->wheels) {
      wheel->registered_ = false;
      wheel->body_ = nullptr;
    }
    vehicles_.erase(it);
    return;
  }
}

void WheelVehicles::BodyBack(RigidBody& body) {
  std::vector<WheelCollider*> below;
  body.Owner().GetComponentsInChildren<WheelCollider>(below, false);
  for (WheelCollider* wheel : below) {
    if (wheel->registered_ || !wheel->IsActiveAndEnabled()) continue;
    if (wheel->GetComponentInParent<RigidBody>(true) != &body) continue;  // another body's wheel
    wheel->body_ = &body;
    Add(*wheel);
    wheel->registered_ = true;
  }
}

void WheelVehicles::Configure(const RigidBody& body, float speedThreshold, int stepsBelow, int stepsAbove) {
  Vehicle* v = Find(body);
  if (!v) return;
  v->speedThreshold = speedThreshold;
  v->stepsBelow = std::max(1, stepsBelow);
  v->stepsAbove = std::max(1, stepsAbove);
}

int WheelVehicles::LastSubsteps(const RigidBody& body) const {
  const Vehicle* v = Find(body);
  return v ? v->lastSubsteps : 0;
}

// Vehicles whose wheels only meet static or kinematic things push nothing but their own body, so
// up to four of them can be solved side by side, with the same results as one after the other.
// A vehicle on a moving body waits for everything before it, as the order of the list has it.
void WheelVehicles::Step(float dt) {
  const bool batch = VehicleWheelSolver::PairsPay();
  // Vehicles solved side by side share a sub-step count, so each count waits in a bucket of its
  // own: cars and the trailers they tow, one after the other in the list, still go four at a time.
  struct Bucket {
    int substeps = 0;
    int count = 0;
    Vehicle* waiting[4];  // prepared, waiting for partners
  };
  constexpr int kBuckets = 4;
  Bucket buckets[kBuckets];
  int used = 0;
  auto flushBucket = [&](Bucket& b) {
    int i = 0;
    for (; i + 1 < b.count; i += 2) SolvePair(*b.waiting[i], *b.waiting[i + 1], dt);
    if (i < b.count) SolveAlone(*b.waiting[i], dt);
    b.count = 0;
  };
  auto flush = [&] {
    for (int k = 0; k < used; ++k) flushBucket(buckets[k]);
  };
  for (const auto& item : vehicles_) {
    Vehicle& v = *item;
    if (!Prepare(v, dt)) continue;
    if (v.dynamicGround) {
      bool waited = false;
      for (int k = 0; k < used; ++k) waited = waited || buckets[k].count > 0;
      if (waited) {
        flush();
        Prepare(v, dt);  // cast again: the ground may be a body just pushed
      }
      SolveAlone(v, dt);
    } else if (!batch || v.solve.size() > VehicleWheelSolver::kMaxPairWheels) {
      SolveAlone(v, dt);
    } else {
      int k = 0;
      while (k < used && buckets[k].substeps != v.lastSubsteps) ++k;
      if (k == used) {
        if (used == kBuckets) {
          // More counts than buckets: the oldest goes now and makes room.
          flushBucket(buckets[0]);
          for (int j = 1; j < kBuckets; ++j) buckets[j - 1] = buckets[j];
          k = kBuckets - 1;
        } else {
          ++used;
        }
        buckets[k].substeps = v.lastSubsteps;
        buckets[k].count = 0;
      }
      Bucket& b = buckets[k];
      b.waiting[b.count++] = &v;
      if (b.count == 4) {
        SolveFour(b.waiting, dt);
        b.count = 0;
      }
    }
  }
  flush();
}

void WheelVehicles::SolveFour(Vehicle* const* four, float dt) {
  const WheelSolverBody* bodies[4];
  std::span<WheelSolverWheel* const> wheels[4];
  for (int k = 0; k < 4; ++k) {
    bodies[k] = &four[k]->prepared;
    wheels[k] = four[k]->solve;
  }
  WheelSolverResult pushed[4];
  VehicleWheelSolver::SolveFour(bodies, wheels, dt, four[0]->lastSubsteps, pushed);
  for (int k = 0; k < 4; ++k) Finish(*four[k], pushed[k]);
}

void WheelVehicles::SolveAlone(Vehicle& v, float dt) {
  Finish(v, VehicleWheelSolver::Solve(v.prepared, v.solve, dt, v.lastSubsteps));
}

void WheelVehicles::SolvePair(Vehicle& a, Vehicle& b, float dt) {
  WheelSolverResult pushedA, pushedB;
  VehicleWheelSolver::SolvePair(a.prepared, a.solve, b.prepared, b.solve, dt, a.lastSubsteps, pushedA,
                                pushedB);
  Finish(a, pushedA);
  Finish(b, pushedB);
}

// The body's weight shared among its wheels so that they balance it about the centre of mass: the
// smallest set of shares (least squares) that sums to the mass and has no moment in the body's
// ground plane. Symmetric cars get equal shares per axle.
void WheelVehicles::ShareMass(Vehicle& v) {
  btRigidBody* b = v.body->Native();
  const float mass = b->getInvMass() > 0 ? 1.0f / b->getInvMass() : 0.0f;
  const size_t n = v.wheels.size();
  const btTransform com = b->getCenterOfMassTransform();
  const btTransform toLocal = com.inverse();
  float xs[16], zs[16];
  const size_t count = std::min<size_t>(n, 16);
  for (size_t i = 0; i < count; ++i) {
    const WheelCollider& w = *v.wheels[i];
    const btVector3 local = toLocal * ToBt(w.Owner().TransformPoint(w.center));
    xs[i] = local.x();
    zs[i] = local.z();
  }
  // Normal equations of A m = b with rows [1], [x], [z]: m = A^T (A A^T)^-1 b.
  double s = 0, sx = 0, sz = 0, sxx = 0, szz = 0, sxz = 0;
  for (size_t i = 0; i < count; ++i) {
    s += 1;
    sx += xs[i];
    sz += zs[i];
    sxx += xs[i] * xs[i];
    szz += zs[i] * zs[i];
    sxz += xs[i] * zs[i];
  }
  const double a[3][3] = {{s, sx, sz}, {sx, sxx, sxz}, {sz, sxz, szz}};
  const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                     a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                     a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  double share[16];
  if (std::fabs(det) > 1e-9) {
    // Only the first row of the inverse matters: b = (mass, 0, 0) about the centre of mass.
    const double i0 = (a[1][1] * a[2][2] - a[1][2] * a[2][1]) / det;
    const double i1 = -(a[0][1] * a[2][2] - a[0][2] * a[2][1]) / det;
    const double i2 = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) / det;
    double total = 0;
    for (size_t i = 0; i < count; ++i) {
      share[i] = std::max(0.0, mass * (i0 + i1 * xs[i] + i2 * zs[i]));
      total += share[i];
    }
    for (size_t i = 0; i < count; ++i) share[i] = total > 0 ? share[i] * mass / total : mass / count;
  } else if (count > 0) {
    // A line of wheels (a bike): balance along it only.
    double mean = 0;
    for (size_t i = 0; i < count; ++i) mean += zs[i];
    mean /= static_cast<double>(count);
    double spread = 0;
    for (size_t i = 0; i < count; ++i) spread += (zs[i] - mean) * (zs[i] - mean);
    double total = 0;
    for (size_t i = 0; i < count; ++i) {
      share[i] =
          spread > 1e-9 ? std::max(0.0, mass / count - mass * mean * (zs[i] - mean) / spread) : mass / count;
      total += share[i];
    }
    for (size_t i = 0; i < count; ++i) share[i] = total > 0 ? share[i] * mass / total : mass / count;
  }
  for (size_t i = 0; i < count; ++i) v.wheels[i]->state_.sprungMass = static_cast<float>(share[i]);
  v.massSeen = mass;
  v.comSeen = FromBt(com.getOrigin() - b->getWorldTransform().getOrigin());
  v.shareDirty = false;
}

bool WheelVehicles::Prepare(Vehicle& v, float dt) {
  btRigidBody* b = v.body->Native();
  if (!b || v.wheels.empty() || b->getInvMass() == 0 || !(dt > 0)) return false;
  btDiscreteDynamicsWorld* native = world_.Native();
  if (!native) return false;

  const float mass = 1.0f / b->getInvMass();
  if (v.shareDirty || mass != v.massSeen) ShareMass(v);

  // One broad-phase query for the whole vehicle: the box around every wheel's cast.
  btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT),
      hi(-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT);
  const size_t n = v.wheels.size();
  for (size_t i = 0; i < n; ++i) {
    WheelCollider& w = *v.wheels[i];
    const SceneObject& o = w.Owner();
    WheelSolverWheel& s = w.state_;
    s.radius = std::max(w.radius, 1e-3f);
    s.mass = std::max(w.mass, 1e-3f);
    s.suspensionDistance = std::max(w.suspensionDistance, 0.0f);
    s.spring = w.suspensionSpring.spring;
    s.damper = w.suspensionSpring.damper;
    s.targetPosition = w.suspensionSpring.targetPosition;
    s.forceAppPointDistance = w.forceAppPointDistance;
    s.forwardFriction = w.forwardFriction;
    s.sidewaysFriction = w.sidewaysFriction;
    s.motorTorque = std::isfinite(w.motorTorque) ? w.motorTorque : 0.0f;
    s.brakeTorque = std::isfinite(w.brakeTorque) ? std::max(w.brakeTorque, 0.0f) : 0.0f;
    const SceneObject::WorldFrame frame = o.World();
    const Quaternion rotation = frame.rotation;
    s.top = frame.Point(o, w.center);
    s.up = rotation * Vector3::Up();
    const float steer = std::isfinite(w.steerAngle) ? w.steerAngle : 0.0f;
    s.forward = steer == 0 ? rotation * Vector3::Forward()
                           : (rotation * Quaternion::AngleAxis(steer, Vector3::Up())) * Vector3::Forward();
    const btVector3 top = ToBt(s.top), up = ToBt(s.up);
    for (const btVector3& p : {top + up * s.radius, top - up * (s.suspensionDistance + s.radius)}) {
      lo.setMin(p);
      hi.setMax(p);
    }
    const btScalar r = s.radius;
    lo -= btVector3(r, r, r);
    hi += btVector3(r, r, r);
  }
  candidates_.clear();
  CandidateGatherer gather;
  gather.self = b;
  const auto* own = static_cast<const PhysicsProxy*>(b->getUserPointer());
  gather.collidesWith = own ? own->collidesWith : ~0u;
  gather.out = &candidates_;
  // What btDbvtBroadphase::aabbTest does, both trees in the same order, on a stack kept between
  // steps.
  auto* broadphase = static_cast<btDbvtBroadphase*>(native->getBroadphase());
  struct Leaves : btDbvt::ICollide {
    CandidateGatherer* gather = nullptr;
    void Process(const btDbvtNode* leaf) override {
      gather->process(static_cast<btBroadphaseProxy*>(leaf->data));
    }
  } leaves;
  leaves.gather = &gather;
  const btDbvtVolume bounds = btDbvtVolume::FromMM(lo, hi);
  for (btDbvt& tree : broadphase->m_sets) tree.collideTVNoStackAlloc(tree.m_root, bounds, nodeStack_, leaves);
  // Each box's and mesh's world-to-shape pose, once for all the wheels.
  candidateInverse_.resize(candidates_.size());
  for (size_t c = 0; c < candidates_.size(); ++c)
    if (Analytic(candidates_[c]->getCollisionShape()->getShapeType()))
      candidateInverse_[c] = candidates_[c]->getWorldTransform().inverse();
  v.dynamicGround = false;

  // Steep is measured both from the suspension axis and from level (against gravity): a wall's
  // face or edge is steep from both on a car that stands on its wheels, while a bike's wheels keep
  // level road under them at any lean, and a car on a steep banking keeps the banking.
  const btVector3 gravity = b->getGravity();
  const bool weighed = gravity.length2() > 0;
  const btVector3 level = weighed ? -gravity.normalized() : btVector3(0, 1, 0);

  // One sphere cast per wheel, against those candidates only.
  for (size_t i = 0; i < n; ++i) {
    WheelCollider& w = *v.wheels[i];
    WheelSolverWheel& s = w.state_;
    if (!w.sphere_ || w.sphereRadius_ != s.radius) {
      w.sphere_ = std::make_unique<btSphereShape>(s.radius);
      w.sphereRadius_ = s.radius;
    }
    const btVector3 up = ToBt(s.up);
    const btVector3 from = ToBt(s.top) + up * s.radius;
    const btVector3 to = ToBt(s.top) - up * s.suspensionDistance;
    float best = 2;
    s.hasContact = false;
    w.hit_.collider = nullptr;
    for (size_t ci = 0; ci < candidates_.size(); ++ci) {
      const btCollisionObject* c = candidates_[ci];
      float fraction = 2;
      btVector3 point, normal;
      int part = -1;
      const btCollisionShape* shape = c->getCollisionShape();
      bool solved = false;
      const int type = shape->getShapeType();
      if (Analytic(type)) {
        // In the shape's own frame.
        const btTransform& inverse = candidateInverse_[ci];
        SphereSweepHit hit;
        bool touches;
        if (type == BOX_SHAPE_PROXYTYPE) {
          const btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
          bool inside;
          touches =
              SweepSphereBox(inverse * from, inverse * to, half, s.radius, hit.fraction, hit.normal, inside);
          solved = !inside;
        } else {
          touches = SweepSphereMesh(*static_cast<const btBvhTriangleMeshShape*>(shape), inverse * from,
                                    inverse * to, s.radius, hit);
          solved = true;
        }
        if (touches) {
          fraction = hit.fraction;
          normal = c->getWorldTransform().getBasis() * hit.normal;
          point = from.lerp(to, fraction) - normal * s.radius;
          part = hit.triangle;
        }
      }
      if (!solved) {
        SweepResult result(from, to);
        const btTransform fromPose(btMatrix3x3::getIdentity(), from), toPose(btMatrix3x3::getIdentity(), to);
        btCollisionWorld::objectQuerySingle(w.sphere_.get(), fromPose, toPose,
                                            const_cast<btCollisionObject*>(c), shape, c->getWorldTransform(),
                                            result, 0);
        if (result.hasHit()) {
          fraction = result.m_closestHitFraction;
          point = result.m_hitPointWorld;
          normal = result.m_hitNormalWorld;
          part = result.part;
        }
      }
      if (fraction > 1 || fraction >= best) continue;
      if (normal.dot(up) < 0) normal = -normal;
      normal.normalize();
      // A touch steeper than this is a wall's face or a top edge the tyre rubs, not road: taken as
      // road it would lift the wheel up the wall and the tyre's grip would drive it higher.
      if (std::max(normal.dot(up), weighed ? normal.dot(level) : normal.dot(up)) < kSteepestRoad) continue;
      best = fraction;
      s.hasContact = true;
      s.contactPoint = FromBt(point);
      s.contactNormal = FromBt(normal);
      const btRigidBody* ground = btRigidBody::upcast(c);
      // Static things do not move (a kinematic body is flagged static too, and does).
      s.groundVelocity =
          ground && (!ground->isStaticObject() || ground->isKinematicObject())
              ? FromBt(ground->getVelocityInLocalPoint(point - ground->getCenterOfMassPosition()))
              : Vector3::Zero();
      Collider* hitCollider = ResolveCollider(c, part);
      w.hit_.collider = hitCollider;
      // The same test as the one that pushes the ground back after the solve.
      if (RigidBody* pushed = hitCollider ? hitCollider->AttachedRigidbody() : nullptr)
        if (const btRigidBody* g = pushed->Native(); g && g->getInvMass() > 0) v.dynamicGround = true;
      w.hit_.normal = s.contactNormal;
    }
  }

  // Sub-steps for the whole vehicle, chosen by its forward speed.
  WheelSolverBody& body = v.prepared;
  body.linearVelocity = FromBt(b->getLinearVelocity());
  body.angularVelocity = FromBt(b->getAngularVelocity());
  body.centerOfMass = FromBt(b->getCenterOfMassPosition());
  body.inverseMass = b->getInvMass();
  body.inverseInertiaWorld = ToMatrix(b->getInvInertiaTensorWorld());
  body.gravity = FromBt(b->getGravity());
  const Vector3 bodyForward = FromBt(b->getWorldTransform().getBasis().getColumn(2));
  const float forwardSpeed = std::fabs(Vector3::Dot(body.linearVelocity, bodyForward));
  v.lastSubsteps = forwardSpeed < v.speedThreshold ? v.stepsBelow : v.stepsAbove;
  return true;
}

void WheelVehicles::Finish(Vehicle& v, const WheelSolverResult& pushed) {
  btRigidBody* b = v.body->Native();
  const size_t n = v.wheels.size();
  b->applyCentralImpulse(ToBt(pushed.linearImpulse));
  b->applyTorqueImpulse(ToBt(pushed.angularImpulse));
  b->activate();

  for (size_t i = 0; i < n; ++i) {
    WheelCollider& w = *v.wheels[i];
    const WheelSolverWheel& s = w.state_;
    w.grounded_ = s.grounded;
    if (!s.grounded) continue;
    w.hit_.point = s.hitPoint;
    w.hit_.forwardDir = s.forwardDir;
    w.hit_.sidewaysDir = s.sidewaysDir;
    w.hit_.force = s.suspensionForce;
    w.hit_.forwardSlip = s.forwardSlip;
    w.hit_.sidewaysSlip = s.sidewaysSlip;
    // What the tyre pushed into the ground pushes a moving ground back.
    if (!v.dynamicGround) continue;
    if (RigidBody* ground = w.hit_.collider ? w.hit_.collider->AttachedRigidbody() : nullptr) {
      if (btRigidBody* g = ground->Native(); g && g->getInvMass() > 0) {
        g->applyImpulse(ToBt(s.groundImpulse * -1.0f), ToBt(s.hitPoint) - g->getCenterOfMassPosition());
        g->activate();
      }
    }
  }
}

}  // namespace engine
