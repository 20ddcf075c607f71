#include "engine/physics/ConfigurableJoint.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

using bt::FromBt;

// The hard radial limit over the limited linear axes: one inequality row along the anchors' offset
// that never lets them separate past the limit (it acts ahead, so fast pulls do not overshoot). Both anchors
// and the axes come from the 6-DOF constraint's frames.
class ConfigurableJoint::DistanceLimit : public btTypedConstraint {
 public:
  DistanceLimit(btRigidBody& a, btRigidBody& b, const btGeneric6DofSpring2Constraint& frames)
      : btTypedConstraint(POINT2POINT_CONSTRAINT_TYPE, a, b), frames_(frames) {
    setJointFeedback(&feedback_);
  }

  void Set(bool axes[3], float limit) {
    for (int i = 0; i < 3; ++i) axes_[i] = axes[i];
    limit_ = limit;
  }
  void SetActive(bool active) { active_ = active; }
  float Force() const { return feedback_.m_appliedForceBodyB.length(); }

  // Offset from A's anchor to B's along the limited axes.
  btVector3 Offset(btVector3& pA, btVector3& pB) const {
    const btTransform a = m_rbA.getCenterOfMassTransform() * frames_.getFrameOffsetA();
    const btTransform b = m_rbB.getCenterOfMassTransform() * frames_.getFrameOffsetB();
    pA = a.getOrigin();
    pB = b.getOrigin();
    const btVector3 d = pB - pA;
    btVector3 offset(0, 0, 0);
    for (int i = 0; i < 3; ++i) {
      if (!axes_[i]) continue;
      const btVector3 axis = a.getBasis().getColumn(i);
      offset += axis * axis.dot(d);
    }
    return offset;
  }

  void getInfo1(btConstraintInfo1* info) override {
    info->m_numConstraintRows = 0;
    info->nub = 0;
    if (!active_) return;
    btVector3 pA, pB;
    if (Offset(pA, pB).length() > 1e-5f) info->m_numConstraintRows = 1;
  }

  void getInfo2(btConstraintInfo2* info) override {
    btVector3 pA, pB;
    const btVector3 offset = Offset(pA, pB);
    const btScalar distance = offset.length();
    if (distance <= 0) return;
    const btVector3 n = offset / distance;  // from A's anchor towards B's
    const btVector3 rA = pA - m_rbA.getCenterOfMassPosition();
    const btVector3 rB = pB - m_rbB.getCenterOfMassPosition();
    const btVector3 angularA = rA.cross(n);
    const btVector3 angularB = rB.cross(n);
    for (int i = 0; i < 3; ++i) {
      info->m_J1linearAxis[i] = n[i];
      info->m_J1angularAxis[i] = angularA[i];
      info->m_J2linearAxis[i] = -n[i];
      info->m_J2angularAxis[i] = -angularB[i];
    }
    // J v is the rate the anchors close at. Past the limit, push it up to what removes the excess;
    // inside, only stop the anchors from passing the limit within this step.
    const btScalar excess = distance - limit_;
    info->m_constraintError[0] = info->fps * (excess > 0 ? info->erp : btScalar(1)) * excess;
    info->m_lowerLimit[0] = 0;
    info->m_upperLimit[0] = SIMD_INFINITY;
  }

  void setParam(int, btScalar, int) override {}
  btScalar getParam(int, int) const override { return 0; }

 private:
  const btGeneric6DofSpring2Constraint& frames_;
  btJointFeedback feedback_;
  bool axes_[3] = {false, false, false};
  float limit_ = 0;
  bool active_ = false;
};

ConfigurableJoint::ConfigurableJoint() = default;
ConfigurableJoint::~ConfigurableJoint() = default;

namespace {
void SetAxis(btGeneric6DofSpring2Constraint& c, int index, ConfigurableJointMotion motion, float lo, float hi,
             float bounce) {
  switch (motion) {
    case ConfigurableJointMotion::Locked:
      c.setLimit(index, 0, 0);
      break;
    case ConfigurableJointMotion::Limited:
      c.setLimit(index, lo, hi);
      c.setBounce(index, Mathf::Clamp01(bounce));
      break;
    case ConfigurableJointMotion::Free:
      c.setLimit(index, 1, -1);
      break;
  }
}
}  // namespace

void ConfigurableJoint::Apply(btGeneric6DofSpring2Constraint& c) {
  // Limited linear axes are free here: the radial limit (or its spring) handles them.
  const ConfigurableJointMotion linear[3] = {xMotion, yMotion, zMotion};
  for (int i = 0; i < 3; ++i) {
    const ConfigurableJointMotion m = linear[i] == ConfigurableJointMotion::Locked
                                          ? ConfigurableJointMotion::Locked
                                          : ConfigurableJointMotion::Free;
    SetAxis(c, i, m, 0, 0, 0);
  }
  constexpr float d = Mathf::Deg2Rad;
  // Bullet measures angles the other way round from ours (see HingeJoint::Angle).
  SetAxis(c, 3, angularXMotion, -highAngularXLimit.limit * d, -lowAngularXLimit.limit * d,
          highAngularXLimit.bounciness);
  const float y = Mathf::Clamp(angularYLimit.limit, 0.0f, 89.0f) * d;  // the middle axis cannot pass 90
  SetAxis(c, 4, angularYMotion, -y, y, angularYLimit.bounciness);
  const float z = Mathf::Clamp(angularZLimit.limit, 0.0f, 180.0f) * d;
  SetAxis(c, 5, angularZMotion, -z, z, angularZLimit.bounciness);
  if (distanceLimit_) {
    bool axes[3];
    bool any = false;
    for (int i = 0; i < 3; ++i) any |= axes[i] = linear[i] == ConfigurableJointMotion::Limited;
    distanceLimit_->Set(axes, std::max(linearLimit.limit, 0.0f));
    distanceLimit_->SetActive(any && linearLimitSpring.spring <= 0);
  }
}

float ConfigurableJoint::LimitedDistance() const {
  if (!distanceLimit_) return 0;
  btVector3 pA, pB;
  return distanceLimit_->Offset(pA, pB).length();
}

float ConfigurableJoint::PreStep(float dt) {
  if (!distanceLimit_ || linearLimitSpring.spring <= 0) return 0;
  const bool axes[3] = {xMotion == ConfigurableJointMotion::Limited,
                        yMotion == ConfigurableJointMotion::Limited,
                        zMotion == ConfigurableJointMotion::Limited};
  if (!axes[0] && !axes[1] && !axes[2]) return 0;
  btRigidBody& a = *NativeA();
  btRigidBody& b = *NativeB();
  // A spring (or damper) this stiff for the bodies would overshoot within one step if pushed
  // explicitly and blow up: it stands for the hard limit, which the solver keeps without overshoot.
  const float inverseMass = a.getInvMass() + b.getInvMass();
  if ((linearLimitSpring.spring * dt * dt + std::max(linearLimitSpring.damper, 0.0f) * dt) * inverseMass >
      1) {
    distanceLimit_->SetActive(true);
    return 0;
  }
  btVector3 pA, pB;
  const btVector3 offset = distanceLimit_->Offset(pA, pB);
  const float distance = offset.length();
  const float limit = std::max(linearLimit.limit, 0.0f);
  if (distance <= limit || distance <= 0) return 0;
  // A soft limit: a spring past the limit and a damper on the separating speed, pulling only.
  const btVector3 n = offset / distance;
  const btVector3 rA = pA - a.getCenterOfMassPosition();
  const btVector3 rB = pB - b.getCenterOfMassPosition();
  const float separating = n.dot(b.getVelocityInLocalPoint(rB) - a.getVelocityInLocalPoint(rA));
  const float f =
      std::max(0.0f, linearLimitSpring.spring * (distance - limit) + linearLimitSpring.damper * separating);
  if (f <= 0) return 0;
  b.applyForce(-n * f, rB);
  b.activate(true);
  if (a.getInvMass() > 0) {
    a.applyForce(n * f, rA);
    a.activate(true);
  }
  return f;
}

float ConfigurableJoint::LimitForce() const { return distanceLimit_ ? distanceLimit_->Force() : 0; }

void ConfigurableJoint::Built() {
  distanceLimit_ = std::make_unique<DistanceLimit>(*NativeA(), *NativeB(), *Constraint());
  Apply(*Constraint());
  world_->Native()->addConstraint(distanceLimit_.get(), !enableCollision);
}

void ConfigurableJoint::Released() {
  if (!distanceLimit_) return;
  if (world_) world_->Native()->removeConstraint(distanceLimit_.get());
  distanceLimit_.reset();
}

}  // namespace engine
