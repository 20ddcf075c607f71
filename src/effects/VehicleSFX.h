#pragma once
#include <utility>
#include <vector>

#include "damage/GlassShardsType.h"
#include "damage/IGlassShardsSound.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Vector3.h"
#include "engine/physics/Collision.h"
#include "ground/GroundType.h"

namespace Zavrin {

class VehicleController;

// The sound of any vehicle: tyre loops per surface, collision hits, scrapes while touching
// something, glass breaking and suspension thumps. It also carries the scene's audio listener while
// its vehicle is the player's. Sits below the vehicle it voices.
class VehicleSFX : public engine::Component, public IGlassShardsSound {
 public:
  // A hit or scrape band: the clip for contacts with these layers in [Min, Max).
  struct ColissionEvent {
    static constexpr const char* kTypeName = "ColissionEvent";
    engine::Ref<engine::AudioClip> Clip;
    engine::LayerMask CollisionMask;
    float MinMagnitudeCollision = 0;
    float MaxMagnitudeCollision = 0;  // exclusive; may be infinite

    static void Describe(engine::TypeBuilder<ColissionEvent>& t) {
      t.Field("Clip", &ColissionEvent::Clip)
          .Field("CollisionMask", &ColissionEvent::CollisionMask)
          .Field("MinMagnitudeCollision", &ColissionEvent::MinMagnitudeCollision)
          .Field("MaxMagnitudeCollision", &ColissionEvent::MaxMagnitudeCollision);
    }
  };

  // The rolling and skidding clips of one surface, and what the frame gathered for it.
  class GroundSound {
   public:
    static constexpr const char* kTypeName = "GroundSound";
    Zavrin::GroundType GroundType = Zavrin::GroundType::Default;
    engine::Ref<engine::AudioClip> IdleGroundClip;
    engine::Ref<engine::AudioClip> SlipGroundClip;

    engine::Ref<engine::AudioSource> Source;
    float Slip = 0;       // the largest slip of this frame's wheels on the surface
    int WheelsCount = 0;  // this frame's wheels on the surface

    static void Describe(engine::TypeBuilder<GroundSound>& t) {
      t.Field("GroundType", &GroundSound::GroundType)
          .Field("IdleGroundClip", &GroundSound::IdleGroundClip)
          .Field("SlipGroundClip", &GroundSound::SlipGroundClip);
    }
  };

  class FrictionSoundData {
   public:
    engine::Ref<engine::AudioSource> Source;
    float LastFrictionTime = 0;  // game time of the last contact that asked for the clip
  };

  using GlassShardsType = Zavrin::GlassShardsType;

  float LowSuspensionForce = 0.2f;
  engine::Ref<engine::AudioClip> LowSuspensionClip;
  float MediumSuspensionForce = 0.4f;
  engine::Ref<engine::AudioClip> MediumSuspensionClip;
  float HighSuspensionForce = 0.6f;
  engine::Ref<engine::AudioClip> HighSuspensionClip;
  float MinTimeBetweenSuspensionSounds = 0.2f;
  engine::Ref<engine::AudioSource> WheelsEffectSourceRef;
  std::vector<GroundSound> GroundSounds;
  float MinTimeBetweenCollisions = 0.1f;
  float DefaultMagnitudeDivider = 20;
  engine::Ref<engine::AudioClip> DefaultCollisionClip;
  std::vector<ColissionEvent> CollisionEvents;
  engine::Ref<engine::AudioSource> FrictionEffectSourceRef;
  float PlayFrictionTime = 0.5f;
  engine::Ref<engine::AudioClip> DefaultFrictionClip;
  std::vector<ColissionEvent> FrictionEvents;
  engine::Ref<engine::AudioClip> EasyShardsClip;
  engine::Ref<engine::AudioClip> MediumShardsClip;
  engine::Ref<engine::AudioClip> HardShardsClip;
  engine::Ref<engine::AudioSource> OtherEffectsSource;

  // The surfaces heard so far, each with its own source; only grows.
  std::vector<std::pair<Zavrin::GroundType, GroundSound>> WheelSounds;
  // One scrape source per scrape clip; only grows.
  std::vector<std::pair<const engine::AudioClip*, FrictionSoundData>> FrictionSounds;
  VehicleController* Vehicle() const;
  const engine::AudioClip* CurrentFrictionClip = nullptr;
  float LastCollisionTime = 0;
  // Time since the scene loaded at which each thump clip was last due.
  std::vector<std::pair<const engine::AudioClip*, float>> LastPlaySoundTime;
  float EasyLastPlayTime = 0;
  float MediumLastPlayTime = 0;
  float HardLastPlayTime = 0;

  void OnStart() override;
  void PerFrame() override;
  void PerPhysicsStep() override;
  void OnDestroy() override;

  // The scene is heard from the vehicle while it is the player's.
  void AddStudioListiner();
  void RemoveStudioListiner();

  void PlayCollisionSound(VehicleController* vehicle, const engine::Collision& collision);
  void PlayCollisionStayAction(VehicleController* vehicle, const engine::Collision& collision);
  // Windows breaking: a window finds this through the car and calls it as IGlassShardsSound.
  void PlayGlassShards(GlassShardsType shardsType, engine::Vector3 position) override;

  static void Describe(engine::TypeBuilder<VehicleSFX>& t) {
    t.Field("LowSuspensionForce", &VehicleSFX::LowSuspensionForce)
        .Field("LowSuspensionClip", &VehicleSFX::LowSuspensionClip)
        .Field("MediumSuspensionForce", &VehicleSFX::MediumSuspensionForce)
        .Field("MediumSuspensionClip", &VehicleSFX::MediumSuspensionClip)
        .Field("HighSuspensionForce", &VehicleSFX::HighSuspensionForce)
        .Field("HighSuspensionClip", &VehicleSFX::HighSuspensionClip)
        .Field("MinTimeBetweenSuspensionSounds", &VehicleSFX::MinTimeBetweenSuspensionSounds)
        .Field("WheelsEffectSourceRef", &VehicleSFX::WheelsEffectSourceRef)
        .Field("GroundSounds", &VehicleSFX::GroundSounds)
        .Field("MinTimeBetweenCollisions", &VehicleSFX::MinTimeBetweenCollisions)
        .Field("DefaultMagnitudeDivider", &VehicleSFX::DefaultMagnitudeDivider)
        .Field("DefaultCollisionClip", &VehicleSFX::DefaultCollisionClip)
        .Field("CollisionEvents", &VehicleSFX::CollisionEvents)
        .Field("FrictionEffectSourceRef", &VehicleSFX::FrictionEffectSourceRef)
        .Field("PlayFrictionTime", &VehicleSFX::PlayFrictionTime)
        .Field("DefaultFrictionClip", &VehicleSFX::DefaultFrictionClip)
        .Field("FrictionEvents", &VehicleSFX::FrictionEvents)
        .Field("EasyShardsClip", &VehicleSFX::EasyShardsClip)
        .Field("MediumShardsClip", &VehicleSFX::MediumShardsClip)
        .Field("HardShardsClip", &VehicleSFX::HardShardsClip)
        .Field("OtherEffectsSource", &VehicleSFX::OtherEffectsSource);
  }

 protected:
  void AddUpdateAction(void (VehicleSFX::*update)()) { UpdateAction.Add(this, update); }
  void RemoveUpdateAction(void (VehicleSFX::*update)()) { UpdateAction.Remove(this, update); }
  // The controller above, found again when the cached one is gone; null when there is none.
  VehicleController* FindVehicle();
  // False when set-up found no vehicle (logged) and the component switched itself off.
  bool SetUpVehicleSounds();

 private:
  void UpdateWheels();
  void UpdateFrictions();
  void PlayFrictionSound(const engine::Collision& collision, float magnitude);
  const engine::AudioClip* GetClipForCollision(int layer, float collisionMagnitude,
                                               float& magnitudeDivider) const;
  const engine::AudioClip* GetClipForFriction(int layer, float collisionMagnitude) const;
  GroundSound* FindWheelSound(Zavrin::GroundType type);
  FrictionSoundData* FindFrictionSound(const engine::AudioClip* clip);

  engine::Event<> UpdateAction;
  engine::Ref<engine::Component> vehicle_;
};

}  // namespace Zavrin
