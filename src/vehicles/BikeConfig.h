#pragma once
#include "engine/core/AnimationCurve.h"
#include "engine/core/TypeRegistry.h"

namespace Zavrin {

// The motorbike's balance, lean, air control and crash limits as the designer tunes them.
struct BikeConfig {
  static constexpr const char* kTypeName = "BikeConfig";

  engine::AnimationCurve SpeedRollAngle;      // lean (degrees) at full steering, by speed in m/s
  engine::AnimationCurve RollAngualrLimit;    // roll rate (rad/s) by |lean error| in degrees
  float WheelOffsetInMaxRoll = 0.1f;          // sideways shift of both wheels at 90 degrees of lean
  float MaxHeightDiffWheelsForChangeCom = 1;  // wheel height difference where a pitch shift has faded
  float MaxPitchAngularInAir = 2;             // rad/s added per second of full pitch in the air
  float MaxYawAngularInAir = 2;               // rad/s added per second of full steering, front wheel up
  float MaxReverseSpeedForCrash = 5;          // m/s backwards on the ground that is a crash
  float MaxSqrGForceForCrash = 100;           // (m/s)^2 of velocity change in one step that is a crash
  float TargetReverseSpeed = 3;               // m/s backwards at full reverse
  // Leaning forwards under the brake above StoppieMinSpeed (m/s) the balance help tips the bike onto
  // its front wheel, up to StoppieMaxPitch degrees nose down at full pitch and brake, turning at most
  // StoppiePitchRate rad/s; with the brake off or leaning back it brings the rear down the same way.
  float StoppieMaxPitch = 0;
  float StoppieMinSpeed = 4;
  float StoppiePitchRate = 1.5f;
  float StoppieBrakeTorque = 0;  // N m on the front wheel while it holds a stoppie (the rear is off)

  static void Describe(engine::TypeBuilder<BikeConfig>& t) {
    t.Field("SpeedRollAngle", &BikeConfig::SpeedRollAngle)
        .Field("RollAngualrLimit", &BikeConfig::RollAngualrLimit)
        .Field("WheelOffsetInMaxRoll", &BikeConfig::WheelOffsetInMaxRoll)
        .Field("MaxHeightDiffWheelsForChangeCom", &BikeConfig::MaxHeightDiffWheelsForChangeCom)
        .Field("MaxPitchAngularInAir", &BikeConfig::MaxPitchAngularInAir)
        .Field("MaxYawAngularInAir", &BikeConfig::MaxYawAngularInAir)
        .Field("MaxReverseSpeedForCrash", &BikeConfig::MaxReverseSpeedForCrash)
        .Field("MaxSqrGForceForCrash", &BikeConfig::MaxSqrGForceForCrash)
        .Field("TargetReverseSpeed", &BikeConfig::TargetReverseSpeed)
        .Field("StoppieMaxPitch", &BikeConfig::StoppieMaxPitch)
        .Field("StoppieMinSpeed", &BikeConfig::StoppieMinSpeed)
        .Field("StoppiePitchRate", &BikeConfig::StoppiePitchRate)
        .Field("StoppieBrakeTorque", &BikeConfig::StoppieBrakeTorque);
  }
};

}  // namespace Zavrin
