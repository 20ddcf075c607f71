#pragma once
#include <vector>

#include "effects/VehicleSFX.h"

namespace Zavrin {

class CarController;

// The sound of a car on top of its vehicle sounds: up to three engine loops blended and pitched by
// engine speed, the turbo whistle and blow-off, the boost loop, the wind of the player's car, and
// the engine start, stop and backfire.
class CarSFX : public VehicleSFX {
 public:
  engine::Ref<engine::AudioSource> EngineSourceRef;
  engine::Ref<engine::AudioClip> StartEngineClip;
  engine::Ref<engine::AudioClip> StopEngineClip;
  engine::Ref<engine::AudioClip> LowEngineClip;
  engine::Ref<engine::AudioClip> MediumEngineClip;
  engine::Ref<engine::AudioClip> HighEngineClip;
  float MinEnginePitch = 0.5f;
  float MaxEnginePitch = 1.5f;
  engine::Ref<engine::AudioSource> TurboSource;
  engine::Ref<engine::AudioClip> TurboBlowOffClip;
  float MaxBlowOffVolume = 0.5f;
  float MinTimeBetweenBlowOffSounds = 1;
  float MaxTurboVolume = 0.5f;
  float MinTurboPith = 0.5f;
  float MaxTurboPith = 1.5f;
  engine::Ref<engine::AudioSource> BoostSource;
  std::vector<engine::Ref<engine::AudioClip>> BackFireClips;
  engine::Ref<engine::AudioSource> SpeedWindSource;
  float WindSoundStartSpeed = 20;
  float WindSoundMaxSpeed = 100;
  float WindSoundStartPitch = 0.4f;
  float WindSoundMaxPitch = 1.5f;

  CarController* Car() const;
  float LastBlowOffTime = 0;
  // The upper normalised-rpm bound of each engine source.
  std::vector<float> EngineSourcesRanges{1.0f};
  std::vector<engine::Ref<engine::AudioSource>> EngineSources;

  void OnStart() override;

  // The volume of engine source `i` at normalised engine speed r: full inside its range, rising
  // over 0.2 below it, falling over 0.3 above it.
  static float EngineSourceVolume(const std::vector<float>& ranges, size_t i, float r);

  void StartEngine(float startDellay);
  void StopEngine();
  void OnBackFire();

  static void Describe(engine::TypeBuilder<CarSFX>& t) {
    t.Field("EngineSourceRef", &CarSFX::EngineSourceRef)
        .Field("StartEngineClip", &CarSFX::StartEngineClip)
        .Field("StopEngineClip", &CarSFX::StopEngineClip)
        .Field("LowEngineClip", &CarSFX::LowEngineClip)
        .Field("MediumEngineClip", &CarSFX::MediumEngineClip)
        .Field("HighEngineClip", &CarSFX::HighEngineClip)
        .Field("MinEnginePitch", &CarSFX::MinEnginePitch)
        .Field("MaxEnginePitch", &CarSFX::MaxEnginePitch)
        .Field("TurboSource", &CarSFX::TurboSource)
        .Field("TurboBlowOffClip", &CarSFX::TurboBlowOffClip)
        .Field("MaxBlowOffVolume", &CarSFX::MaxBlowOffVolume)
        .Field("MinTimeBetweenBlowOffSounds", &CarSFX::MinTimeBetweenBlowOffSounds)
        .Field("MaxTurboVolume", &CarSFX::MaxTurboVolume)
        .Field("MinTurboPith", &CarSFX::MinTurboPith)
        .Field("MaxTurboPith", &CarSFX::MaxTurboPith)
        .Field("BoostSource", &CarSFX::BoostSource)
        .Field("BackFireClips", &CarSFX::BackFireClips)
        .Field("SpeedWindSource", &CarSFX::SpeedWindSource)
        .Field("WindSoundStartSpeed", &CarSFX::WindSoundStartSpeed)
        .Field("WindSoundMaxSpeed", &CarSFX::WindSoundMaxSpeed)
        .Field("WindSoundStartPitch", &CarSFX::WindSoundStartPitch)
        .Field("WindSoundMaxPitch", &CarSFX::WindSoundMaxPitch);
  }

 private:
  void UpdateBoost();
  void UpdateTurbo();
  void UpdateEngine();
  void UpdateWindEffect();
  // r: the engine speed between MinRPM and MaxRPM as 0..1.
  float NormalizedRpm() const;
  void PlayOnce(const engine::AudioClip* clip, float volumeScale = 1);

  engine::Ref<engine::Component> car_;
  size_t nextBackFire_ = 0;
};

}  // namespace Zavrin
