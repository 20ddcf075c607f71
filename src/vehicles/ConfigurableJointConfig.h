#pragma once
#include "engine/core/TypeRegistry.h"
#include "engine/core/Vector3.h"
#include "engine/physics/ConfigurableJointMotion.h"

namespace Zavrin {

// The coupling joint of a trailer as its designer sets it: axes in the trailer's frame, angles in
// degrees. Slack along the limited axis is reeled in by the trailer once coupled.
struct ConfigurableJointConfig {
  static constexpr const char* kTypeName = "ConfigurableJointConfig";
  using Motion = engine::ConfigurableJointMotion;

  engine::Vector3 Axis{0, 1, 0};
  Motion XMotion = Motion::Locked;
  Motion YMotion = Motion::Limited;
  Motion ZMotion = Motion::Locked;
  Motion AngularXMotion = Motion::Limited;
  Motion AngularYMotion = Motion::Limited;
  Motion AngularZMotion = Motion::Limited;
  float HighAngularXLimit = 100;
  float LowAngularXLimit = -100;
  float AngularYLimit = 20;
  float AngularZLimit = 13;
  float BrakeForce = 5000000;   // N that tear the coupling apart
  float BreakTorque = 5000000;  // N m that do the same

  static void Describe(engine::TypeBuilder<ConfigurableJointConfig>& t) {
    t.Field("Axis", &ConfigurableJointConfig::Axis)
        .Field("XMotion", &ConfigurableJointConfig::XMotion)
        .Field("YMotion", &ConfigurableJointConfig::YMotion)
        .Field("ZMotion", &ConfigurableJointConfig::ZMotion)
        .Field("AngularXMotion", &ConfigurableJointConfig::AngularXMotion)
        .Field("AngularYMotion", &ConfigurableJointConfig::AngularYMotion)
        .Field("AngularZMotion", &ConfigurableJointConfig::AngularZMotion)
        .Field("HighAngularXLimit", &ConfigurableJointConfig::HighAngularXLimit)
        .Field("LowAngularXLimit", &ConfigurableJointConfig::LowAngularXLimit)
        .Field("AngularYLimit", &ConfigurableJointConfig::AngularYLimit)
        .Field("AngularZLimit", &ConfigurableJointConfig::AngularZLimit)
        .Field("BrakeForce", &ConfigurableJointConfig::BrakeForce)
        .Field("BreakTorque", &ConfigurableJointConfig::BreakTorque);
  }
};

}  // namespace Zavrin
