#pragma once
#include <vector>

#include "engine/core/TypeRegistry.h"

namespace Zavrin {

// A car's gearbox as the designer tunes it. Every ratio is multiplied by the final drive.
struct GearboxConfig {
  static constexpr const char* kTypeName = "GearboxConfig";

  float ChangeUpGearTime = 0.3f;    // seconds without torque during an upshift
  float ChangeDownGearTime = 0.2f;  // ... and a downshift
  bool AutomaticGearBox = true;
  std::vector<float> GearsRatio;  // forward gears, first gear first
  float MainRatio = 0;            // final drive; 0 leaves the car without torque
  bool HasRGear = true;
  float ReversGearRatio = 0;  // entered as a positive number

  static void Describe(engine::TypeBuilder<GearboxConfig>& t) {
    t.Field("ChangeUpGearTime", &GearboxConfig::ChangeUpGearTime)
        .Field("ChangeDownGearTime", &GearboxConfig::ChangeDownGearTime)
        .Field("AutomaticGearBox", &GearboxConfig::AutomaticGearBox)
        .Field("GearsRatio", &GearboxConfig::GearsRatio)
        .Field("MainRatio", &GearboxConfig::MainRatio)
        .Field("HasRGear", &GearboxConfig::HasRGear)
        .Field("ReversGearRatio", &GearboxConfig::ReversGearRatio);
  }
};

}  // namespace Zavrin
