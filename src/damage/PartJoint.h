#pragma once
#include "engine/core/TypeRegistry.h"
#include "engine/core/Vector3.h"

namespace Zavrin {

// One way a loose panel can hang on the car: the hinge line, how far it swings, its spring, and
// how the wind of driving pushes it open until it tears off.
struct PartJoint {
  static constexpr const char* kTypeName = "PartJoint";

  engine::Vector3 hingeAnchor = engine::Vector3::Zero();  // in the panel's local space
  engine::Vector3 hingeAxis = engine::Vector3::Up();      // in the panel's local space
  bool useLimits = false;
  float minLimit = 0;  // degrees
  float maxLimit = 0;  // degrees
  float bounciness = 0;
  bool useSpring = false;
  float springTargetPosition = 0;  // degrees
  float springForce = 0;
  float springDamper = 0;
  bool UseDetachSpeed = false;
  float springTargetPositionMaxSpeed = 0;  // degrees, while driving in carDirection
  float springForceMaxSpeed = 0;           // reached at maxDetachSpeed
  float maxDetachSpeed = 0;                // m/s
  int carDirection = 1;                    // 1 forwards, -1 backwards: the way the wind opens it
  float DetachTime = 0;                    // seconds above maxDetachSpeed before it tears off

  static void Describe(engine::TypeBuilder<PartJoint>& t) {
    t.Field("hingeAnchor", &PartJoint::hingeAnchor)
        .Field("hingeAxis", &PartJoint::hingeAxis)
        .Field("useLimits", &PartJoint::useLimits)
        .Field("minLimit", &PartJoint::minLimit)
        .Field("maxLimit", &PartJoint::maxLimit)
        .Field("bounciness", &PartJoint::bounciness)
        .Field("useSpring", &PartJoint::useSpring)
        .Field("springTargetPosition", &PartJoint::springTargetPosition)
        .Field("springForce", &PartJoint::springForce)
        .Field("springDamper", &PartJoint::springDamper)
        .Field("UseDetachSpeed", &PartJoint::UseDetachSpeed)
        .Field("springTargetPositionMaxSpeed", &PartJoint::springTargetPositionMaxSpeed)
        .Field("springForceMaxSpeed", &PartJoint::springForceMaxSpeed)
        .Field("maxDetachSpeed", &PartJoint::maxDetachSpeed)
        .Field("carDirection", &PartJoint::carDirection)
        .Field("DetachTime", &PartJoint::DetachTime);
  }
};

}  // namespace Zavrin
