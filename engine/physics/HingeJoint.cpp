/*
 * Turns the hinge's degree fields into limits and a spring on Bullet's first angular axis, index
 * 3, locks the other five axes, and reads the angle back with the sign flipped.
 */
#include "engine/physics/HingeJoint.h"

#include <btBulletDynamicsCommon.h>

namespace engine {

float HingeJoint::Angle() const {
  btGeneric6DofSpring2Constraint* c = Constraint();
  if (!c) return 0;
  c->calculateTransforms();
  // Bullet measures the turn the other way round from ours.
  return -c->getAngle(0) * Mathf::Rad2Deg;
}

void HingeJoint::Apply(btGeneric6DofSpring2Constraint& c) {
  for (int i = 0; i < 3; ++i) c.setLimit(i, 0, 0);
  c.setLimit(4, 0, 0);
  c.setLimit(5, 0, 0);
  if (useLimits) {
    // Negation swaps the ends: min -30 and max 90 become -90 to 30.
    c.setLimit(3, -limits.max * Mathf::Deg2Rad, -limits.min * Mathf::Deg2Rad);
    c.setBounce(3, Mathf::Clamp01(limits.bounciness));
  } else {
    // Bullet treats a lower limit above the upper one as no limit.
    c.setLimit(3, 1, -1);  // free
  }
  c.enableSpring(3, useSpring);
  if (useSpring) {
    c.setStiffness(3, spring.spring);
    c.setDamping(3, spring.damper);
    c.setEquilibriumPoint(3, -spring.targetPosition * Mathf::Deg2Rad);
  }
}

}  // namespace engine
