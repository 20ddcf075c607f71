#pragma once
#include "engine/core/TypeRegistry.h"

namespace Zavrin {

// The drift driver's own settings: its one look-ahead ray.
struct DriftAIConfig {
  static constexpr const char* kTypeName = "DriftAIConfig";

  float ObstacleHitDistance = 15;  // metres: ray length, and the distance over which it recovers its speed
  float HitPointHeight = 0.5f;     // metres: height of the ray origin in the car's frame
  float HitDellayTime = 0.5f;      // seconds between probes

  static void Describe(engine::TypeBuilder<DriftAIConfig>& t) {
    t.Field("ObstacleHitDistance", &DriftAIConfig::ObstacleHitDistance)
        .Field("HitPointHeight", &DriftAIConfig::HitPointHeight)
        .Field("HitDellayTime", &DriftAIConfig::HitDellayTime);
  }
};

}  // namespace Zavrin
