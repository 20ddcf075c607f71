/*
 * Drives a car's looping and one-shot sounds from the state of its controller. OnStart finds the
 * car, subscribes to its backfire and engine events, builds the engine loops and registers an
 * update action for each loop that can sound. Those actions then read engine speed, turbo, boost
 * and road speed and set pitch and volume, while the event handlers play single clips through one
 * shared source. The engine sources and their ranges are matched by index, so both must stay
 * ordered from low to high engine speed.
 */
#include "effects/CarSFX.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "vehicles/CarController.h"

namespace Zavrin {

namespace {

using engine::Mathf;

bool Usable(const engine::AudioSource* source) { return source && source->Owner().ActiveInHierarchy(); }

}  // namespace

// The cast is unchecked; it holds because OnStart stores only a pointer that passed its
// dynamic_cast to CarController. Callers still test for null, since the reference is empty until
// then.
CarController* CarSFX::Car() const { return static_cast<CarController*>(car_.Get()); }

void CarSFX::OnStart() {
  if (!SetUpVehicleSounds()) return;
  CarController* car = dynamic_cast<CarController*>(Vehicle());
  if (!car) {
    engine::log::Error("[{}] CarSFX without CarController in parent", Owner().Name());
    SetEnabled(false);
    return;
  }
  car_ = engine::Ref<engine::Component>(car);

  // Whether the loop can run is decided once, here: without an update action a source switched on
  // later stays unmanaged. The cast is needed because the action list takes VehicleSFX member
  // pointers.
  if (engine::AudioSource* boost = BoostSource.Get()) {
    if (!car->Engine.EnableBoost) {
      boost->Stop();
    } else if (boost->Owner().ActiveInHierarchy()) {
      AddUpdateAction(static_cast<void (VehicleSFX::*)()>(&CarSFX::UpdateBoost));
    } else {
      boost->Stop();
    }
  }
  if (engine::AudioSource* turbo = TurboSource.Get()) {
    if (!car->Engine.EnableTurbo) {
      turbo->Stop();
    } else if (turbo->Owner().ActiveInHierarchy()) {
      AddUpdateAction(static_cast<void (VehicleSFX::*)()>(&CarSFX::UpdateTurbo));
    } else {
      turbo->Stop();
    }
  }

  car->BackFireAction.Add(this, &CarSFX::OnBackFire);
  car->OnStartEngineAction.Add(this, &CarSFX::StartEngine);
  car->OnStopEngineAction.Add(this, &CarSFX::StopEngine);

  if (engine::AudioSource* engineSource = EngineSourceRef.Get(); Usable(engineSource)) {
    const engine::AudioClip* clips[3];
    int count = 0;
    // Missing clips are skipped and the rest close up, so low and high alone become indices 0 and
    // 1.
    for (const auto* clip : {LowEngineClip.Get(), MediumEngineClip.Get(), HighEngineClip.Get()})
      if (clip) clips[count++] = clip;
    // With a single clip the default range {1.0} stays, which covers the whole span of engine
    // speed.
    if (count == 3) {
      EngineSourcesRanges = {0.3f, 0.6f, 1.0f};
    } else if (count == 2) {
      EngineSourcesRanges = {0.3f, 1.0f};
    }
    engine::SceneObject& templateObject = engineSource->Owner();
    engine::SceneObject* parent = templateObject.Parent();
    bool templateUsed = false;
    for (int i = 0; i < count; ++i) {
      engine::SceneObject* used = nullptr;
      engine::AudioSource* source = nullptr;
      // The source that already holds this clip is kept as it is; every other clip gets a copy of
      // the template object.
      if (clips[i] == engineSource->clip.Get()) {
        used = &templateObject;
        source = engineSource;
        templateObject.SetAsLastSibling();
        templateUsed = true;
      } else {
        used = GetRuntime().Instantiate(templateObject, parent);
        source = used ? used->GetComponent<engine::AudioSource>() : nullptr;
        if (!source) continue;
        source->clip = const_cast<engine::AudioClip*>(clips[i]);
        source->Play();
      }
      used->SetName(fmt::format("Engine source ({})", i));
      EngineSources.emplace_back(source);
    }
    // This waits until after the loop because the template is what the copies are made from. Left
    // alive, it would be an engine source that no update controls.
    if (count > 0 && !templateUsed) GetRuntime().Destroy(&templateObject);
    // A car that starts with its engine off begins at pitch zero, and the off branch of
    // UpdateEngine raises it from there.
    if (!car->EngineIsOn()) {
      if (EngineSources.empty()) {
        engineSource->pitch = 0;
      } else {
        for (auto& s : EngineSources)
          if (s) s->pitch = 0;
      }
    }
    AddUpdateAction(static_cast<void (VehicleSFX::*)()>(&CarSFX::UpdateEngine));
  }

  if (Usable(SpeedWindSource.Get()))
    AddUpdateAction(static_cast<void (VehicleSFX::*)()>(&CarSFX::UpdateWindEffect));
}

// Needs a car, which UpdateEngine checks first. With limits of 800 and 6800, an engine speed of
// 3800 gives 0.5; an empty or reversed span gives 0.
float CarSFX::NormalizedRpm() const {
  const CarController* car = Car();
  const float span = car->MaxRPM() - car->MinRPM();
  return span > 0 ? Mathf::Clamp01((car->EngineRPM() - car->MinRPM()) / span) : 0.0f;
}

void CarSFX::PlayOnce(const engine::AudioClip* clip, float volumeScale) {
  engine::AudioSource* source = OtherEffectsSource.Get();
  if (clip && Usable(source)) source->PlayOneShot(clip, volumeScale);
}

// With ranges {0.3, 0.6, 1.0} and r = 0.5, source 0 is fading out at 1 - 0.2 / 0.3 = 0.33, source
// 1 is full, and source 2 is fading in at 1 - 0.1 / 0.2 = 0.5.
float CarSFX::EngineSourceVolume(const std::vector<float>& ranges, size_t i, float r) {
  if (i > 0 && r < ranges[i - 1]) return Mathf::Clamp01(1 - (ranges[i - 1] - r) / 0.2f);
  if (r > ranges[i]) return Mathf::Clamp01(1 - (r - ranges[i]) / 0.3f);
  return 1;
}

void CarSFX::UpdateEngine() {
  CarController* car = Car();
  if (!car) return;
  const float dt = engine::Time::DeltaTime();
  // The template source is driven directly only when no engine clips were set up; otherwise the
  // list takes over.
  engine::AudioSource* single = EngineSources.empty() ? EngineSourceRef.Get() : nullptr;
  if (EngineSources.empty() && !Usable(single)) return;

  if (car->EngineIsOn()) {
    const float r = NormalizedRpm();
    const float pitch = MinEnginePitch + (MaxEnginePitch - MinEnginePitch) * r;
    if (single) {
      single->pitch = pitch;
      return;
    }
    // One clip alone counts as a blend of one: pitched, always at full volume.
    const auto& R = EngineSourcesRanges;
    for (size_t i = 0; i < EngineSources.size() && i < R.size(); ++i) {
      engine::AudioSource* source = EngineSources[i].Get();
      if (!source) continue;
      source->pitch = pitch;
      const float volume = EngineSourceVolume(R, i, r);
      source->volume = volume;
      // A faded-out loop is stopped rather than played silently, and the next line restarts it
      // once its volume rises again.
      if (Mathf::Approximately(volume, 0) && source->IsPlaying()) source->Stop();
      if (volume > 0 && !source->IsPlaying()) source->Play();
    }
    return;
  }

  // Off: the pitch follows the engine speed, rising through a start and sinking after a stop.
  const float target =
      car->MinRPM() > 0 ? MinEnginePitch * Mathf::Clamp01(car->EngineRPM() / car->MinRPM()) : 0.0f;
  if (single) {
    // The step is at most dt, so the pitch changes by no more than 1 per second however fast the
    // engine speed moves.
    single->pitch = Mathf::MoveTowards(single->pitch, target, dt);
    return;
  }
  for (size_t i = 0; i < EngineSources.size(); ++i) {
    engine::AudioSource* source = EngineSources[i].Get();
    if (!source) continue;
    // Only the first source carries the sound of a starting or stopping engine; the others are
    // halted until the engine is on.
    if (i == 0) {
      source->pitch = Mathf::MoveTowards(source->pitch, target, dt);
    } else {
      source->pitch = target;
      if (source->IsPlaying()) source->Stop();
    }
  }
}

void CarSFX::UpdateTurbo() {
  CarController* car = Car();
  engine::AudioSource* turbo = TurboSource.Get();
  if (!car || !car->Engine.EnableTurbo || !Usable(turbo)) return;
  const float t = Mathf::Clamp01(car->CurrentTurbo());
  turbo->volume = t * MaxTurboVolume;
  turbo->pitch = MinTurboPith + (MaxTurboPith - MinTurboPith) * t;
  // Blow-off needs built-up turbo and either a released throttle or a gear change. That can hold
  // for many frames, so the time check below spaces the sounds out. At turbo 0.6 and the default
  // volume of 0.5 it plays at 0.3.
  if (car->CurrentTurbo() > 0.2f && (car->CurrentAcceleration() < 0.2f || car->InChangeGear())) {
    const float now = static_cast<float>(engine::Time::RealtimeSinceStartup());
    if (now - LastBlowOffTime > MinTimeBetweenBlowOffSounds) {
      LastBlowOffTime = now;
      PlayOnce(TurboBlowOffClip.Get(), MaxBlowOffVolume * t);
    }
  }
}

void CarSFX::UpdateBoost() {
  CarController* car = Car();
  engine::AudioSource* boost = BoostSource.Get();
  if (!car || !car->Engine.EnableBoost || !Usable(boost)) return;
  if (car->InBoost()) {
    if (!boost->IsPlaying()) boost->Play();
  } else if (boost->IsPlaying()) {
    boost->Stop();
  }
}

void CarSFX::UpdateWindEffect() {
  CarController* car = Car();
  engine::AudioSource* wind = SpeedWindSource.Get();
  if (!car || !wind) return;
  // Tested every frame, so the wind falls silent when the car stops being the player's.
  if (!car->IsPlayerVehicle) {
    if (wind->IsPlaying()) wind->Stop();
    return;
  }
  const float span = WindSoundMaxSpeed - WindSoundStartSpeed;
  // With the defaults, a speed of 60 gives (60 - 20) / 80 = 0.5, hence volume 0.5 and pitch 0.95.
  // Below the start speed the loop keeps running at volume 0.
  const float w = span != 0 ? Mathf::Clamp01((car->CurrentSpeed() - WindSoundStartSpeed) / span) : 0.0f;
  if (w > 0 && !wind->IsPlaying()) wind->Play();
  wind->volume = w;
  wind->pitch = WindSoundStartPitch + (WindSoundMaxPitch - WindSoundStartPitch) * w;
}

void CarSFX::StartEngine(float /*startDellay*/) {
  // The clip carries its own cranking, so it starts with the start itself.
  PlayOnce(StartEngineClip.Get());
}

void CarSFX::StopEngine() { PlayOnce(StopEngineClip.Get()); }

void CarSFX::OnBackFire() {
  // Also guards the modulo below against a size of zero.
  if (BackFireClips.empty()) return;
  // Taking the clips in turn keeps presentation off the simulation's random stream.
  const engine::AudioClip* clip = BackFireClips[nextBackFire_ % BackFireClips.size()].Get();
  ++nextBackFire_;
  PlayOnce(clip);
}

}  // namespace Zavrin
