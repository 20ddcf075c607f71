#pragma once
#include "engine/core/AnimationCurve.h"
#include "engine/core/TypeRegistry.h"

namespace Zavrin {

// A car's steering and driving assists as the designer tunes them.
struct SteerConfig {
  static constexpr const char* kTypeName = "SteerConfig";

  float MaxSteerAngle = 25;  // degrees at full lock; each wheel scales it by its SteerPercent
  bool EnableSteerLimit = true;
  engine::AnimationCurve SteerLimitCurve;               // steering factor 0..1 by speed (m/s)
  engine::AnimationCurve SteerChangeSpeedToVelocity;    // degrees per second by |drift angle - steer|
  engine::AnimationCurve SteerChangeSpeedFromVelocity;  // the same, steering away from the slide
  float MaxVelocityAngleForHelp = 120;                  // degrees; drift help only below it
  float MinSpeedForHelp = 1.5f;                         // m/s; drift help above, spin help below
  float HelpDriftIntensity = 0.8f;                      // counter-steer per degree of drift angle
  engine::AnimationCurve HandBrakeAngularHelpCurve;     // extra yaw factor by yaw rate
  engine::AnimationCurve DriftResistanceCurve;          // yaw correction factor by yaw rate
  float MaxSpeedForMaxAngularHelp = 20;                 // m/s at which the yaw assists are full
  float DriftLimitAngle = 0;                            // degrees; 0 or less: no drift-angle limiter
  float ABS = 0;                                        // 0..1; 0 or less: no ABS
  float TCS = 0;                                        // 0..1; 0 or less: no traction control

  static void Describe(engine::TypeBuilder<SteerConfig>& t) {
    t.Field("MaxSteerAngle", &SteerConfig::MaxSteerAngle)
        .Field("EnableSteerLimit", &SteerConfig::EnableSteerLimit)
        .Field("SteerLimitCurve", &SteerConfig::SteerLimitCurve)
        .Field("SteerChangeSpeedToVelocity", &SteerConfig::SteerChangeSpeedToVelocity)
        .Field("SteerChangeSpeedFromVelocity", &SteerConfig::SteerChangeSpeedFromVelocity)
        .Field("MaxVelocityAngleForHelp", &SteerConfig::MaxVelocityAngleForHelp)
        .Field("MinSpeedForHelp", &SteerConfig::MinSpeedForHelp)
        .Field("HelpDriftIntensity", &SteerConfig::HelpDriftIntensity)
        .Field("HandBrakeAngularHelpCurve", &SteerConfig::HandBrakeAngularHelpCurve)
        .Field("DriftResistanceCurve", &SteerConfig::DriftResistanceCurve)
        .Field("MaxSpeedForMaxAngularHelp", &SteerConfig::MaxSpeedForMaxAngularHelp)
        .Field("DriftLimitAngle", &SteerConfig::DriftLimitAngle)
        .Field("ABS", &SteerConfig::ABS)
        .Field("TCS", &SteerConfig::TCS);
  }
};

}  // namespace Zavrin
