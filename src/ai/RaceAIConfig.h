#pragma once
#include "engine/core/TypeRegistry.h"

namespace Zavrin {

// The race driver's own settings: how it treats a slower car ahead and how it probes for traffic.
struct RaceAIConfig {
  static constexpr const char* kTypeName = "RaceAIConfig";

  float Aggressiveness = 0.5f;                // 0: follows a slower car's speed, 1: ignores it
  float ObstacleHitDistance = 15;             // metres: outer front rays, base of the flank rays
  float HitPointHeight = 0.5f;                // metres: height of every ray origin in the car's frame
  float ChangeHorizontalOffsetSpeed = 3;      // m/s the line shifts sideways, before scaling
  float OffsetForMainHitPoints = 0.7f;        // metres outside the car's sides: outer front rays
  float OffsetForMainHitDirections = 0.8f;    // how strongly the outer front rays lean inwards
  float OffsetForAdditionalHitPoints = 1.2f;  // metres outside the car's sides: flank rays
  float MainHitDellayTime = 0.4f;             // seconds between front probes
  float AdditionalHitDellayTime = 0.6f;       // seconds between flank probes

  static void Describe(engine::TypeBuilder<RaceAIConfig>& t) {
    t.Field("Aggressiveness", &RaceAIConfig::Aggressiveness)
        .Field("ObstacleHitDistance", &RaceAIConfig::ObstacleHitDistance)
        .Field("HitPointHeight", &RaceAIConfig::HitPointHeight)
        .Field("ChangeHorizontalOffsetSpeed", &RaceAIConfig::ChangeHorizontalOffsetSpeed)
        .Field("OffsetForMainHitPoints", &RaceAIConfig::OffsetForMainHitPoints)
        .Field("OffsetForMainHitDirections", &RaceAIConfig::OffsetForMainHitDirections)
        .Field("OffsetForAdditionalHitPoints", &RaceAIConfig::OffsetForAdditionalHitPoints)
        .Field("MainHitDellayTime", &RaceAIConfig::MainHitDellayTime)
        .Field("AdditionalHitDellayTime", &RaceAIConfig::AdditionalHitDellayTime);
  }
};

}  // namespace Zavrin
