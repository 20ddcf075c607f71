/*
 * Turns a vehicle's motion and contacts into sound. Set-up finds the controller above, subscribes
 * to its collision events and registers the per-frame updates whose template sources are usable.
 * After that, the contact handlers start clips and stamp times, while UpdateWheels and
 * UpdateFrictions shape volume and pitch on later frames. Tyre and scrape loops get one source per
 * surface or clip, made on first need beside the template source; hits and suspension thumps are
 * one-shots on a shared source. Suspension is read on the physics step, and each kind of one-shot
 * has its own throttle.
 */
#include "effects/VehicleSFX.h"

#include <cmath>
#include <limits>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WheelCollider.h"
#include "foundation/ActionExtentions.h"
#include "vehicles/VehicleController.h"

namespace Zavrin {

namespace {

using engine::Mathf;

// A source on an inactive object counts as missing, so callers treat "not assigned" and "switched
// off" alike.
bool Usable(const engine::AudioSource* source) { return source && source->Owner().ActiveInHierarchy(); }

}  // namespace

// Reads the cache without searching, so it stays null until FindVehicle has succeeded once; the
// per-frame and per-step code relies on set-up having done that.
VehicleController* VehicleSFX::Vehicle() const { return static_cast<VehicleController*>(vehicle_.Get()); }

VehicleController* VehicleSFX::FindVehicle() {
  if (VehicleController* vehicle = Vehicle()) return vehicle;
  VehicleController* vehicle = GetComponentInParent<VehicleController>(true);
  vehicle_ = engine::Ref<engine::Component>(vehicle);
  return vehicle;
}

void VehicleSFX::OnStart() { SetUpVehicleSounds(); }

// Each call subscribes handlers and appends entries, so it is meant to run once per component. The
// three sources are independent: a missing one leaves out its own sounds and the rest still work.
bool VehicleSFX::SetUpVehicleSounds() {
  VehicleController* vehicle = FindVehicle();
  if (!vehicle) {
    engine::log::Error("[{}] VehicleSFX without VehicleController in parent", Owner().Name());
    SetEnabled(false);
    return false;
  }

  if (Usable(OtherEffectsSource.Get())) vehicle->CollisionAction.Add(this, &VehicleSFX::PlayCollisionSound);

  if (engine::AudioSource* wheels = WheelsEffectSourceRef.Get(); Usable(wheels)) {
    wheels->volume = 0;
    // If the template source already holds the idle clip of a listed surface, it becomes that
    // surface's source itself, and UpdateWheels need not add another one for it. The first
    // matching entry wins.
    if (const engine::AudioClip* clip = wheels->clip.Get()) {
      for (const GroundSound& sound : GroundSounds) {
        if (sound.IdleGroundClip.Get() != clip) continue;
        // Works on a copy, so the configured GroundSounds list keeps no runtime source.
        GroundSound entry = sound;
        entry.Source = wheels;
        WheelSounds.emplace_back(sound.GroundType, entry);
        break;
      }
    } else {
      wheels->Stop();
    }
    AddUpdateAction(&VehicleSFX::UpdateWheels);
  }

  // The template source is filed under its own clip, so a scrape that picks this clip plays on it
  // directly. It is stopped here because PlayFrictionSound starts it on contact.
  if (engine::AudioSource* friction = FrictionEffectSourceRef.Get(); Usable(friction)) {
    FrictionSoundData data;
    data.Source = friction;
    data.LastFrictionTime = static_cast<float>(engine::Time::GameTime());
    FrictionSounds.emplace_back(friction->clip.Get(), data);
    friction->Stop();
    AddUpdateAction(&VehicleSFX::UpdateFrictions);
    vehicle->CollisionStayAction.Add(this, &VehicleSFX::PlayCollisionStayAction);
  }
  return true;
}

void VehicleSFX::PerFrame() { ActionExtentions::SafeInvoke(UpdateAction); }

void VehicleSFX::OnDestroy() {
  for (auto& [type, sound] : WheelSounds)
    if (engine::AudioSource* source = sound.Source.Get()) source->Stop();
  for (auto& [clip, data] : FrictionSounds)
    if (engine::AudioSource* source = data.Source.Get()) source->Stop();
}

// --- the listener ------------------------------------------------------------------------------------

void VehicleSFX::AddStudioListiner() {
  VehicleController* vehicle = FindVehicle();
  if (!vehicle) return;
  engine::AudioListener* listener = vehicle->Owner().GetComponent<engine::AudioListener>();
  // A listener already on the vehicle is reused, so repeated calls don't stack up listeners;
  // enabling it afterwards covers one that was there but switched off.
  if (!listener) listener = vehicle->Owner().AddComponent<engine::AudioListener>();
  listener->SetEnabled(true);
}

void VehicleSFX::RemoveStudioListiner() {
  VehicleController* vehicle = FindVehicle();
  if (!vehicle) return;
  if (engine::AudioListener* listener = vehicle->Owner().GetComponent<engine::AudioListener>()) {
    listener->SetEnabled(false);  // hears no more from now on, not from the end of the frame
    GetRuntime().Destroy(listener);
  }
}

// --- suspension thumps -------------------------------------------------------------------------------

void VehicleSFX::PerPhysicsStep() {
  const float now = static_cast<float>(engine::Time::TimeSinceLevelLoad());
  if (now < 0.5f) return;
  if (!LowSuspensionClip && !MediumSuspensionClip && !HighSuspensionClip) return;
  VehicleController* vehicle = Vehicle();
  if (!vehicle) return;

  // Only the wheel with the largest SuspensionPosDiff is voiced, so a landing on four wheels gives
  // one thump per step, not four. On a tie the earlier wheel in the list stays.
  const Wheel* strongest = nullptr;
  for (const auto& ref : vehicle->Wheels) {
    const Wheel* wheel = ref.Get();
    if (!wheel || wheel->IsDead()) continue;
    if (!strongest || wheel->SuspensionPosDiff > strongest->SuspensionPosDiff) strongest = wheel;
  }
  if (!strongest) return;
  const engine::WheelCollider* collider = strongest->WheelCollider();
  // Scales the wheel's movement by its suspension length. A SuspensionPosDiff of 0.15 with a
  // suspensionDistance of 0.3 gives 0.45, which is the medium band by default and also the volume
  // scale of the thump. Without a collider the result is 0, below every default threshold.
  const float travel = strongest->SuspensionPosDiff * (collider ? collider->suspensionDistance : 0.0f) * 10;

  const engine::AudioClip* clip = nullptr;
  // Tested from strongest to weakest. A band with no clip falls through to the next one down, so a
  // travel of 0.7 without a high clip plays the medium one.
  if (travel >= HighSuspensionForce && HighSuspensionClip) {
    clip = HighSuspensionClip.Get();
  } else if (travel >= MediumSuspensionForce && MediumSuspensionClip) {
    clip = MediumSuspensionClip.Get();
  } else if (travel >= LowSuspensionForce && LowSuspensionClip) {
    clip = LowSuspensionClip.Get();
  } else {
    return;
  }

  // The throttle is kept per clip, not per band, so two bands sharing a clip also share its
  // interval. The time is stamped before the source is checked, so a thump that can't be heard
  // still uses up its interval.
  float* last = nullptr;
  for (auto& [c, time] : LastPlaySoundTime)
    if (c == clip) last = &time;
  // A throttled band stays quiet rather than falling back to a weaker one.
  if (last && *last >= now - MinTimeBetweenSuspensionSounds) return;
  if (last) {
    *last = now;
  } else {
    LastPlaySoundTime.emplace_back(clip, now);
  }
  if (engine::AudioSource* source = OtherEffectsSource.Get(); Usable(source))
    source->PlayOneShot(clip, Mathf::Clamp01(travel));
}

// --- tyres ---------------------------------------------------------------------------------------------

VehicleSFX::GroundSound* VehicleSFX::FindWheelSound(Zavrin::GroundType type) {
  // The result points into WheelSounds, and adding an entry can move the storage, so it must not
  // be held across an emplace_back.
  for (auto& [t, sound] : WheelSounds)
    if (t == type) return &sound;
  return nullptr;
}

// Works in two passes. The first collects, per surface, how many live wheels stand on it and their
// largest slip; the second turns those totals into clip, volume and pitch, then clears them for
// the next frame.
void VehicleSFX::UpdateWheels() {
  VehicleController* vehicle = Vehicle();
  engine::AudioSource* templateSource = WheelsEffectSourceRef.Get();
  if (!vehicle) return;
  for (const auto& ref : vehicle->Wheels) {
    const Wheel* wheel = ref.Get();
    if (!wheel || wheel->IsDead()) continue;
    const GroundConfig* ground = wheel->CurrentGroundConfig();
    // A wheel that reports no ground is counted under Default, so it feeds that surface's loop.
    const Zavrin::GroundType type = ground ? ground->GroundType : Zavrin::GroundType::Default;
    GroundSound* sound = FindWheelSound(type);
    if (!sound) {
      if (GroundSounds.empty() || !templateSource) continue;
      // A surface without its own entry borrows the first one in the list. It is still stored
      // under the wheel's real type, so the next frame finds it instead of adding another source.
      const GroundSound* chosen = &GroundSounds.front();
      for (const GroundSound& s : GroundSounds) {
        if (s.GroundType == type) {
          chosen = &s;
          break;
        }
      }
      auto* source = templateSource->Owner().AddComponent<engine::AudioSource>();
      source->playOnAwake = templateSource->playOnAwake;
      source->spatialBlend = templateSource->spatialBlend;
      source->loop = true;
      source->Stop();
      // Starts silent, so the first sound on a new surface fades in from zero like any other
      // change.
      source->volume = 0;
      GroundSound entry = *chosen;
      entry.Source = source;
      entry.Slip = 0;
      entry.WheelsCount = 0;
      WheelSounds.emplace_back(type, entry);
      // Taken after the insertion, because the vector may have moved its entries while growing.
      sound = &WheelSounds.back().second;
    }
    ++sound->WheelsCount;
    if (wheel->SlipNormalized > sound->Slip) sound->Slip = wheel->SlipNormalized;
  }

  const float speed = vehicle->CurrentSpeed();
  // The share of the gap to the target volume closed this frame: 0.2 for a 0.02 s frame. From 0.1
  // s upwards it is clamped to 1, so a long frame lands on the target without overshooting.
  const float fade = Mathf::Clamp01(engine::Time::DeltaTime() * 10);
  for (auto& [type, sound] : WheelSounds) {
    engine::AudioSource* source = sound.Source.Get();
    if (!source) continue;
    // From a slip of 0.9 the skid clip takes over, with level 0.4 at that point and full volume at
    // 1.5. Below it the rolling clip follows speed and is full at 30.
    const bool skidding = sound.Slip >= 0.9f;
    const engine::AudioClip* clip = skidding ? sound.SlipGroundClip.Get() : sound.IdleGroundClip.Get();
    const float level = skidding ? sound.Slip - 0.5f : speed / 30;
    // A source that was running is started again on the new clip; an idle one is left for the
    // volume check below. If the surface has no clip for this state, the old one stays while it
    // fades out.
    if (clip && source->clip.Get() != clip) {
      const bool wasPlaying = source->IsPlaying();
      source->clip = const_cast<engine::AudioClip*>(clip);
      if (wasPlaying) source->Play();
    }
    // Standing still silences the tyres even when a wheel slips, and a surface no wheel touches
    // fades to zero. At speed 15 while rolling the target is 0.5, so a 0.02 s frame lifts the
    // volume from 0 to 0.1.
    const float target =
        Mathf::Clamp01(speed / 30) == 0 || sound.WheelsCount == 0 || !clip ? 0.0f : Mathf::Clamp01(level);
    source->volume += (target - source->volume) * fade;
    // Pitch follows the faded volume, not the target, from 0.7 when silent to 1.2 at full, so both
    // glide together.
    source->pitch = 0.7f + 0.5f * Mathf::Clamp01(source->volume);
    sound.Slip = 0;
    sound.WheelsCount = 0;
    const bool silent = Mathf::Approximately(source->volume, 0);
    if (silent && source->IsPlaying()) {
      source->Stop();
    } else if (!silent && !source->IsPlaying()) {
      source->Play();
    }
  }
}

// --- hits ------------------------------------------------------------------------------------------------

const engine::AudioClip* VehicleSFX::GetClipForCollision(int layer, float collisionMagnitude,
                                                         float& magnitudeDivider) const {
  // The first band that fits the layer and strength wins, so the order of the list matters. A band
  // that fits but has no clip returns null and doesn't fall back to the default. The divider is
  // the band's upper limit, which makes hits near its top the loudest; an open-ended band has no
  // such limit and takes the default.
  for (const ColissionEvent& e : CollisionEvents) {
    if (!e.CollisionMask.Contains(layer)) continue;
    if (e.MinMagnitudeCollision <= collisionMagnitude && collisionMagnitude < e.MaxMagnitudeCollision) {
      magnitudeDivider =
          std::isinf(e.MaxMagnitudeCollision) ? DefaultMagnitudeDivider : e.MaxMagnitudeCollision;
      return e.Clip.Get();
    }
  }
  magnitudeDivider = DefaultMagnitudeDivider;
  return DefaultCollisionClip.Get();
}

void VehicleSFX::PlayCollisionSound(VehicleController* vehicle, const engine::Collision& collision) {
  if (!vehicle || !vehicle->VehicleIsVisible()) return;
  const engine::SceneObject* other = collision.gameObject.Get();
  const int layer = other ? other->Layer() : 0;
  const float now = static_cast<float>(engine::Time::GameTime());
  // The interval is shared by all hits and is used up even if no clip is found afterwards. Hits on
  // a vehicle that isn't visible return earlier and don't touch it.
  if (now - LastCollisionTime < MinTimeBetweenCollisions) return;
  LastCollisionTime = now;

  float magnitude = collision.relativeVelocity.Magnitude();
  // Against another rigid body the strength comes from the two bodies' current velocities;
  // otherwise the velocity reported by the contact is used.
  if (const engine::RigidBody* body = collision.rigidbody.Get()) {
    const engine::RigidBody* own = vehicle->RB();
    magnitude = ((own ? own->Velocity() : engine::Vector3::Zero()) - body->Velocity()).Magnitude();
  }
  float divider = DefaultMagnitudeDivider;
  const engine::AudioClip* clip = GetClipForCollision(layer, magnitude, divider);
  engine::AudioSource* source = OtherEffectsSource.Get();
  if (!clip || !Usable(source)) return;
  // The divider is capped at 40. A hit of 10 with the default 20 plays at 0.5, while a hit of 30
  // in a band reaching to 60 is divided by 40 and plays at 0.75.
  const float scale = Mathf::Clamp01(magnitude / Mathf::Clamp(divider, 0.0f, 40.0f));
  source->PlayOneShot(clip, scale);
}

// --- scrapes ---------------------------------------------------------------------------------------------

const engine::AudioClip* VehicleSFX::GetClipForFriction(int layer, float collisionMagnitude) const {
  // Same first-match rule as for hits, but with no divider: a scrape's volume comes from vehicle
  // speed in UpdateFrictions, not from contact strength.
  for (const ColissionEvent& e : FrictionEvents) {
    if (!e.CollisionMask.Contains(layer)) continue;
    if (e.MinMagnitudeCollision <= collisionMagnitude && collisionMagnitude < e.MaxMagnitudeCollision)
      return e.Clip.Get();
  }
  return DefaultFrictionClip.Get();
}

VehicleSFX::FrictionSoundData* VehicleSFX::FindFrictionSound(const engine::AudioClip* clip) {
  for (auto& [c, data] : FrictionSounds)
    if (c == clip) return &data;
  return nullptr;
}

void VehicleSFX::PlayCollisionStayAction(VehicleController* vehicle, const engine::Collision& collision) {
  if (!vehicle || vehicle->CurrentSpeed() < 1) return;
  if (const engine::RigidBody* body = collision.rigidbody.Get()) {
    const engine::RigidBody* own = vehicle->RB();
    const engine::Vector3 relative = body->Velocity() - (own ? own->Velocity() : engine::Vector3::Zero());
    // Compares squares, so 25 means a speed difference of 5. Contacts without a rigid body skip
    // this test.
    if (relative.SqrMagnitude() <= 25) return;  // moving together: no scrape
  }
  PlayFrictionSound(collision, collision.relativeVelocity.Magnitude());
}

// Only starts the loop and renews its time stamp; UpdateFrictions sets the volume and ends it when
// contacts stop coming.
void VehicleSFX::PlayFrictionSound(const engine::Collision& collision, float magnitude) {
  VehicleController* vehicle = Vehicle();
  if (!vehicle || vehicle->CurrentSpeed() < 1) return;
  const engine::Collider* collider = collision.collider.Get();
  const int layer = collider ? collider->Owner().Layer() : 0;
  const engine::AudioClip* clip = GetClipForFriction(layer, magnitude);
  CurrentFrictionClip = clip;
  FrictionSoundData* data = FindFrictionSound(clip);
  if (!data) {
    engine::AudioSource* templateSource = FrictionEffectSourceRef.Get();
    if (!clip || !templateSource) return;
    auto* source = templateSource->Owner().AddComponent<engine::AudioSource>();
    source->clip = const_cast<engine::AudioClip*>(clip);
    source->loop = true;  // a scrape lasts as long as the contact
    FrictionSoundData entry;
    entry.Source = source;
    FrictionSounds.emplace_back(clip, entry);
    data = &FrictionSounds.back().second;
  }
  engine::AudioSource* source = data->Source.Get();
  if (source && !source->IsPlaying()) source->Play();
  // Renewed on each accepted contact, which holds the fade in UpdateFrictions near its start while
  // the scrape goes on.
  data->LastFrictionTime = static_cast<float>(engine::Time::GameTime());
}

void VehicleSFX::UpdateFrictions() {
  VehicleController* vehicle = Vehicle();
  if (!vehicle) return;
  const float k = Mathf::Clamp01(vehicle->CurrentSpeed() / 30);
  const float pitch = 0.4f + 0.8f * k;
  const float now = static_cast<float>(engine::Time::GameTime());
  for (auto& [clip, data] : FrictionSounds) {
    engine::AudioSource* source = data.Source.Get();
    if (!source || !source->IsPlaying()) continue;
    // Age of the last contact. At speed 15, k is 0.5 and pitch 0.8; with a contact 0.25 s old and
    // the default PlayFrictionTime of 0.5 the volume is 0.25.
    const float d = now - data.LastFrictionTime;
    if (d > PlayFrictionTime) {
      // Zeroed before stopping, so a later restart begins silent until the next update sets its
      // levels.
      source->pitch = 0;
      source->volume = 0;
      source->Stop();
    } else {
      source->pitch = pitch;
      source->volume = k * (1 - d / PlayFrictionTime);
    }
  }
}

// --- glass ------------------------------------------------------------------------------------------------

void VehicleSFX::PlayGlassShards(GlassShardsType shardsType, engine::Vector3 position) {
  const engine::AudioClip* clip = nullptr;
  float* last = nullptr;
  switch (shardsType) {
    case GlassShardsType::Easy:
      clip = EasyShardsClip.Get();
      last = &EasyLastPlayTime;
      break;
    case GlassShardsType::Medium:
      clip = MediumShardsClip.Get();
      last = &MediumLastPlayTime;
      break;
    case GlassShardsType::Hard:
      clip = HardShardsClip.Get();
      last = &HardLastPlayTime;
      break;
    case GlassShardsType::None:
      // Must leave here: last is still null for this kind and is read below.
      return;
  }
  const float now = static_cast<float>(engine::Time::RealtimeSinceStartup());
  // Each kind has its own half-second gap. The time is stamped only after a clip was played, so a
  // missing clip doesn't use up the gap.
  if (!(now - *last > 0.5f)) return;
  if (!clip) return;
  engine::Audio::PlayClipAtPoint(clip, position);
  *last = now;
}

}  // namespace Zavrin
