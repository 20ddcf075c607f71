#pragma once
#include "engine/core/TypeRegistry.h"

namespace Zavrin {

// Settings every computer driver shares. Speeds in m/s, the unit of the cars' CurrentSpeed.
struct BaseAIConfig {
  static constexpr const char* kTypeName = "BaseAIConfig";

  float MaxSpeed = 80;
  float MinSpeed = 6;
  float SetSteerAngleMultiplayer = 2;        // aim angle -> steering value
  float OffsetToTargetPoint = 5;             // metres ahead of the path position ...
  float SpeedFactorToTargetPoint = 0.5f;     // ... plus this many seconds of travel
  float OffsetTurnPrediction = 11;           // metres ahead for the turn prediction ...
  float SpeedFactorToTurnPrediction = 0.6f;  // ... plus this many seconds of travel
  float LookAngleSppedFactor = 30;           // degrees at which the target speed falls to MinSpeed
  float ReverseWaitTime = 2;                 // seconds stuck before reacting
  float ReverseTime = 2;                     // seconds of reversing
  float BetweenReverseTimeForReset = 6;      // stuck again within this time: reset instead

  static void Describe(engine::TypeBuilder<BaseAIConfig>& t) {
    t.Field("MaxSpeed", &BaseAIConfig::MaxSpeed)
        .Field("MinSpeed", &BaseAIConfig::MinSpeed)
        .Field("SetSteerAngleMultiplayer", &BaseAIConfig::SetSteerAngleMultiplayer)
        .Field("OffsetToTargetPoint", &BaseAIConfig::OffsetToTargetPoint)
        .Field("SpeedFactorToTargetPoint", &BaseAIConfig::SpeedFactorToTargetPoint)
        .Field("OffsetTurnPrediction", &BaseAIConfig::OffsetTurnPrediction)
        .Field("SpeedFactorToTurnPrediction", &BaseAIConfig::SpeedFactorToTurnPrediction)
        .Field("LookAngleSppedFactor", &BaseAIConfig::LookAngleSppedFactor)
        .Field("ReverseWaitTime", &BaseAIConfig::ReverseWaitTime)
        .Field("ReverseTime", &BaseAIConfig::ReverseTime)
        .Field("BetweenReverseTimeForReset", &BaseAIConfig::BetweenReverseTimeForReset);
  }
};

}  // namespace Zavrin
