#pragma once
#include <string>

#include "engine/assets/Template.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "ground/GroundType.h"

namespace Zavrin {

// What one kind of surface does to a wheel: the grip it allows, how much it holds back a rolling
// tyre and the particles it throws up.
struct GroundConfig {
  static constexpr const char* kTypeName = "GroundConfig";

  std::string Caption;  // for the designer
  Zavrin::GroundType GroundType = Zavrin::GroundType::Default;
  engine::Ref<engine::Template> IdleParticles;  // under a rolling wheel
  engine::Ref<engine::Template> SlipParticles;  // under a slipping wheel
  bool TemperatureDependent = false;            // effect strength follows the tyre's temperature
  bool SpeedDependent = false;                  // effect strength follows the speed
  float WheelStiffness = 0;                     // the stiffness given to the tyre's friction curves
  // Rolling resistance coefficient: the force holding back a rolling tyre per newton of its load
  // (tyres on asphalt about 0.013, on loose sand 0.2 to 0.3). 0 holds nothing back.
  float RollingResistance = 0;

  static void Describe(engine::TypeBuilder<GroundConfig>& t) {
    t.Field("Caption", &GroundConfig::Caption)
        .Field("GroundType", &GroundConfig::GroundType)
        .Field("IdleParticles", &GroundConfig::IdleParticles)
        .Field("SlipParticles", &GroundConfig::SlipParticles)
        .Field("TemperatureDependent", &GroundConfig::TemperatureDependent)
        .Field("SpeedDependent", &GroundConfig::SpeedDependent)
        .Field("WheelStiffness", &GroundConfig::WheelStiffness)
        .Field("RollingResistance", &GroundConfig::RollingResistance);
  }
};

}  // namespace Zavrin
