#pragma once
// Rotation about one axis (`axis`, local to this object) through `anchor`. The angle is this body's
// turn relative to the connected body about the axis, in degrees, zero where the joint was built.
// Limits stop it (with some bounce); the spring pulls it to spring.targetPosition.
#include "engine/physics/Joint.h"
#include "engine/physics/JointLimits.h"
#include "engine/physics/JointSpring.h"

namespace engine {

class HingeJoint : public Joint {
 public:
  bool useLimits = false;
  JointLimits limits;
  bool useSpring = false;
  JointSpring spring;

  static void Describe(TypeBuilder<HingeJoint>& t) {
    t.Field("useLimits", &HingeJoint::useLimits);
    t.Field("limits", &HingeJoint::limits);
    t.Field("useSpring", &HingeJoint::useSpring);
    t.Field("spring", &HingeJoint::spring);
  }

  // Degrees; 0 when the joint is not built.
  float Angle() const;

 protected:
  void Apply(btGeneric6DofSpring2Constraint& c) override;
};

}  // namespace engine
