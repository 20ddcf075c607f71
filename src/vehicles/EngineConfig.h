#pragma once
#include "engine/core/AnimationCurve.h"
#include "engine/core/TypeRegistry.h"

namespace Zavrin {

// A car's engine as the designer tunes it: torque, rev range, limiter, turbo, boost, shift points.
struct EngineConfig {
  static constexpr const char* kTypeName = "EngineConfig";

  float MaxMotorTorque = 150;                      // N m in total, shared by the drive wheels
  engine::AnimationCurve MotorTorqueFromRpmCurve;  // torque factor (about 0..1) by RPM / 1000
  float MaxRPM = 7000;
  float MinRPM = 700;                   // idle
  float RPMEngineToRPMWheelsFast = 15;  // per second, revving up under throttle and in the limiter cut
  float RPMEngineToRPMWheelsSlow = 4;   // per second, every other case
  float SpeedLimit = 0;                 // m/s; torque fades out from half of it; 0 or less: no limit
  float CutOffRPM = 6800;               // the rev limiter cuts here
  float TargetCutOffRPM = 6400;         // ... and pulls the engine down to this
  float CutOffTime = 0.1f;              // seconds of one cut
  bool EnableTurbo = false;
  float TurboIncreaseSpeed = 3;
  float TurboDecreaseSpeed = 10;
  float TurboAdditionalTorque = 0.2f;  // extra torque factor at full pressure
  bool EnableBoost = false;
  float BoostAmount = 2;             // seconds of boost the car starts with
  float BoostAdditionalPower = 1;    // extra torque factor while boosting
  float ProbabilityBackfire = 0.2f;  // per limiter hit and per upshift
  float RPMToNextGear = 6500;        // automatic upshift point
  float RPMToPrevGearDiff = 500;     // downshift hysteresis below the upshift point

  static void Describe(engine::TypeBuilder<EngineConfig>& t) {
    t.Field("MaxMotorTorque", &EngineConfig::MaxMotorTorque)
        .Field("MotorTorqueFromRpmCurve", &EngineConfig::MotorTorqueFromRpmCurve)
        .Field("MaxRPM", &EngineConfig::MaxRPM)
        .Field("MinRPM", &EngineConfig::MinRPM)
        .Field("RPMEngineToRPMWheelsFast", &EngineConfig::RPMEngineToRPMWheelsFast)
        .Field("RPMEngineToRPMWheelsSlow", &EngineConfig::RPMEngineToRPMWheelsSlow)
        .Field("SpeedLimit", &EngineConfig::SpeedLimit)
        .Field("CutOffRPM", &EngineConfig::CutOffRPM)
        .Field("TargetCutOffRPM", &EngineConfig::TargetCutOffRPM)
        .Field("CutOffTime", &EngineConfig::CutOffTime)
        .Field("EnableTurbo", &EngineConfig::EnableTurbo)
        .Field("TurboIncreaseSpeed", &EngineConfig::TurboIncreaseSpeed)
        .Field("TurboDecreaseSpeed", &EngineConfig::TurboDecreaseSpeed)
        .Field("TurboAdditionalTorque", &EngineConfig::TurboAdditionalTorque)
        .Field("EnableBoost", &EngineConfig::EnableBoost)
        .Field("BoostAmount", &EngineConfig::BoostAmount)
        .Field("BoostAdditionalPower", &EngineConfig::BoostAdditionalPower)
        .Field("ProbabilityBackfire", &EngineConfig::ProbabilityBackfire)
        .Field("RPMToNextGear", &EngineConfig::RPMToNextGear)
        .Field("RPMToPrevGearDiff", &EngineConfig::RPMToPrevGearDiff);
  }
};

}  // namespace Zavrin
