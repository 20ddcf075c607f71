#pragma once
// A joint with each of its six axes locked, limited or free. The joint frame is `axis` (x) and
// `secondaryAxis` (y) at `anchor`. Limited linear axes together keep the anchors within
// linearLimit.limit of each other (a sphere when all three are limited); with a linearLimitSpring the
// limit is soft: past it a spring and damper pull back. Every field may change every step (a trailer
// hitch reels its limit in).
#include <memory>

#include "engine/physics/ConfigurableJointMotion.h"
#include "engine/physics/Joint.h"
#include "engine/physics/SoftJointLimit.h"
#include "engine/physics/SoftJointLimitSpring.h"

namespace engine {

class ConfigurableJoint : public Joint {
 public:
  Vector3 secondaryAxis = Vector3::Up();
  ConfigurableJointMotion xMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion yMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion zMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion angularXMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion angularYMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion angularZMotion = ConfigurableJointMotion::Free;
  SoftJointLimit linearLimit;
  SoftJointLimitSpring linearLimitSpring;
  SoftJointLimit lowAngularXLimit;   // degrees, usually negative
  SoftJointLimit highAngularXLimit;  // degrees
  SoftJointLimit angularYLimit;      // degrees, symmetric
  SoftJointLimit angularZLimit;      // degrees, symmetric

  static void Describe(TypeBuilder<ConfigurableJoint>& t) {
    t.Field("secondaryAxis", &ConfigurableJoint::secondaryAxis);
    t.Field("xMotion", &ConfigurableJoint::xMotion);
    t.Field("yMotion", &ConfigurableJoint::yMotion);
    t.Field("zMotion", &ConfigurableJoint::zMotion);
    t.Field("angularXMotion", &ConfigurableJoint::angularXMotion);
    t.Field("angularYMotion", &ConfigurableJoint::angularYMotion);
    t.Field("angularZMotion", &ConfigurableJoint::angularZMotion);
    t.Field("linearLimit", &ConfigurableJoint::linearLimit);
    t.Field("linearLimitSpring", &ConfigurableJoint::linearLimitSpring);
    t.Field("lowAngularXLimit", &ConfigurableJoint::lowAngularXLimit);
    t.Field("highAngularXLimit", &ConfigurableJoint::highAngularXLimit);
    t.Field("angularYLimit", &ConfigurableJoint::angularYLimit);
    t.Field("angularZLimit", &ConfigurableJoint::angularZLimit);
  }

  ConfigurableJoint();
  ~ConfigurableJoint() override;

  // Distance between the two anchors along the limited linear axes (metres).
  float LimitedDistance() const;

 protected:
  Vector3 SecondaryAxis() const override { return secondaryAxis; }
  void Apply(btGeneric6DofSpring2Constraint& c) override;
  float PreStep(float dt) override;
  float LimitForce() const override;
  void Built() override;
  void Released() override;

 private:
  class DistanceLimit;
  std::unique_ptr<DistanceLimit> distanceLimit_;  // the hard radial limit
};

}  // namespace engine
