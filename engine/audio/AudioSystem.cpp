/*
 * Shares a fixed pool of backend voices among the clips of sources, their one-shots and point
 * sounds. Each start takes a voice number from free_, fills the record of the same index in
 * voices_ and starts the backend with parameters worked out on the spot; UpdateAudio then
 * refreshes them every frame and releases the voices that have stopped. A clip voice and its
 * source refer to each other, through the record and through voice_, so both sides have to be
 * cleared together, which Release does. A new system makes itself the current one and puts the
 * former one back when it is destroyed.
 */
#include "engine/audio/AudioSystem.h"

#include <cmath>
#include <cstdlib>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/HeadlessAudioBackend.h"
#include "engine/audio/OpenALAudioBackend.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

// Returns a reference so that the constructor and destructor can assign the pointer through it.
AudioSystem*& CurrentSystem() {
  static AudioSystem* current = nullptr;
  return current;
}

// A start or seek past the end of a clip wraps around into it.
double InsideClip(const AudioClip& clip, double seconds) {
  const double length = clip.Length();
  // Written as a negated comparison so that not-a-number also gives 0; the length test keeps an
  // empty clip away from fmod by zero.
  if (!(seconds > 0) || length <= 0) return 0;
  // In a 2 second clip, 2.5 becomes 0.5 and exactly 2 becomes 0.
  return seconds < length ? seconds : std::fmod(seconds, length);
}

}  // namespace

// Pitch below which ParamsFor lowers the gain in proportion: 0.05 halves it, 0 silences it.
constexpr float kAudiblePitch = 0.1f;

// With min 1 and max 500, Logarithmic gives 0.25 at 4 m and stays at 0.002 from 500 m on; Linear
// gives 0.5 at 250.5 m.
float RolloffGain(AudioRolloffMode mode, float minDistance, float maxDistance, float distance) {
  const float lo = Mathf::Max(minDistance, 0.01f);
  const float hi = Mathf::Max(maxDistance, lo);
  if (!(distance > lo)) return 1;  // also for not-a-number distances
  // When both limits are equal there is no slope to divide by, and the fade drops straight to 0
  // past them.
  if (mode == AudioRolloffMode::Linear) return hi > lo ? Mathf::Clamp01((hi - distance) / (hi - lo)) : 0.0f;
  return lo / Mathf::Min(distance, hi);
}

// A null backend is replaced by the headless one. The former current system is remembered in the
// initializer, before the body overwrites it.
AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend)
    : backend_(backend ? std::move(backend) : std::make_unique<HeadlessAudioBackend>()),
      previous_(CurrentSystem()) {
  const int n = backend_->VoiceCount();
  voices_.resize(static_cast<size_t>(n));
  free_.reserve(static_cast<size_t>(n));
  for (int i = n - 1; i >= 0; --i) free_.push_back(i);  // voice 0 is handed out first
  // A pool of 32 voices gives 16 to one-shots; a pool of one still allows a single one-shot.
  oneShotLimit_ = n > 1 ? n / 2 : 1;
  backend_->SetMasterGain(Audio::MasterVolume());
  CurrentSystem() = this;
}

AudioSystem::~AudioSystem() {
  // Release also resets voice_ in the sources, so they do not keep the number of a voice that is
  // gone.
  for (int i = 0; i < static_cast<int>(voices_.size()); ++i)
    if (voices_[i].kind != Kind::Free) Release(i);
  // Sources that played here but have no voice left must not call back.
  for (Voice& v : voices_) v = Voice{};
  if (CurrentSystem() == this) CurrentSystem() = previous_;
}

std::unique_ptr<AudioBackend> AudioSystem::MakeBackend(std::string_view name) {
  if (name == "headless") {
    log::InfoText("Audio: headless backend (nothing is heard)");
    return std::make_unique<HeadlessAudioBackend>();
  }
  // An unknown name is only logged; it then takes the same path as "openal", including the
  // fallback to headless.
  if (name != "openal")
    log::Error("Audio: ZAVRIN_AUDIO='{}' is not a backend (headless or openal); trying openal", name);
  std::string error;
  if (auto openal = OpenALAudioBackend::Open(error)) {
    log::Info("Audio: OpenAL device '{}' with {} voices", openal->DeviceName(), openal->VoiceCount());
    return openal;
  }
  log::Info("Audio: {}; running without sound on the headless backend", error);
  return std::make_unique<HeadlessAudioBackend>();
}

std::unique_ptr<AudioSystem> AudioSystem::FromEnvironment() {
  const char* env = std::getenv("ZAVRIN_AUDIO");
  // An empty variable counts as unset.
  return std::make_unique<AudioSystem>(MakeBackend(env && *env ? env : "openal"));
}

AudioSystem* AudioSystem::Current() { return CurrentSystem(); }

// --- voices -----------------------------------------------------------------------------------------

int AudioSystem::Acquire(const AudioClip& clip) {
  if (free_.empty()) {
    if (!warnedFull_) {
      log::Error("Audio: all {} voices are in use; '{}' and further sounds are dropped until one frees",
                 voices_.size(), clip.Name());
      warnedFull_ = true;
    }
    return -1;
  }
  // Taken from the back while Release inserts at the front, so the voice that has been free the
  // longest is reused first.
  const int v = free_.back();
  free_.pop_back();
  return v;
}

void AudioSystem::Release(int voice) {
  Voice& v = voices_[voice];
  backend_->Stop(voice);
  // Only a clip voice is mirrored in voice_. A one-shot that ends must leave these fields alone,
  // since the source's own clip may still be playing on another voice.
  if (v.kind == Kind::Clip && v.source) {
    v.source->voice_ = -1;
    v.source->paused_ = false;
  }
  // Clears the record only after its source has been used above.
  v = Voice{};
  // A freed voice goes to the back of the queue: its backend may still be fading it out.
  free_.insert(free_.begin(), voice);
}

int AudioSystem::OneShotsInUse() const {
  int n = 0;
  for (const Voice& v : voices_) n += v.kind == Kind::OneShot || v.kind == Kind::AtPoint ? 1 : 0;
  return n;
}

int AudioSystem::AcquireOneShot(const AudioClip& clip, const AudioSource* source) {
  int ofSource = 0, all = 0;
  int oldestOfSource = -1, oldest = -1;
  for (int i = 0; i < static_cast<int>(voices_.size()); ++i) {
    const Voice& v = voices_[i];
    if (v.kind != Kind::OneShot && v.kind != Kind::AtPoint) continue;
    ++all;
    if (oldest < 0 || v.started < voices_[oldest].started) oldest = i;
    if (source && v.kind == Kind::OneShot && v.source == source) {
      ++ofSource;
      if (oldestOfSource < 0 || v.started < voices_[oldestOfSource].started) oldestOfSource = i;
    }
  }
  // The source's own share is checked first: a fifth one-shot replaces one of its own four, which
  // also keeps the total from growing, so one release is enough in either case.
  if (ofSource >= kOneShotsPerSource) {
    Release(oldestOfSource);
  } else if (all >= oneShotLimit_) {
    Release(oldest);
  }
  // The voice returned need not be the one just released, as that went to the back of the queue.
  // This can still give -1, when clips fill the pool while the one-shots are under both limits.
  return Acquire(clip);
}

bool AudioSystem::Play(AudioSource& source, double offset) {
  const AudioClip* clip = source.clip.Get();
  if (!clip) return false;
  int v = source.voice_;
  // A source that already holds a voice restarts on it, even when paused, and takes no second one.
  if (v < 0) {
    v = Acquire(*clip);
    if (v < 0) return false;
    source.voice_ = v;
  }
  // The record must be complete before ParamsFor reads it below. The rising start number is what
  // AcquireOneShot compares to find the oldest sound.
  voices_[v] = Voice{Kind::Clip, &source, clip, 1, Vector3::Zero(), ++starts_};
  source.paused_ = false;
  backend_->Start(v, *clip, ParamsFor(voices_[v], FindListener()), InsideClip(*clip, offset));
  return true;
}

bool AudioSystem::PlayOneShot(AudioSource& source, const AudioClip& clip, float volumeScale) {
  const int v = AcquireOneShot(clip, &source);
  if (v < 0) return false;
  // The scale has no upper limit here because ParamsFor clamps the final gain: volume 0.5 at scale
  // 2 plays at 1, and so does scale 3.
  voices_[v] =
      Voice{Kind::OneShot, &source, &clip, Mathf::Max(volumeScale, 0.0f), Vector3::Zero(), ++starts_};
  backend_->Start(v, clip, ParamsFor(voices_[v], FindListener()), 0);
  return true;
}

bool AudioSystem::PlayAtPoint(const AudioClip& clip, const Vector3& position, float volume) {
  const int v = AcquireOneShot(clip, nullptr);
  if (v < 0) return false;
  // Without a source this voice is not matched by Stop or Pause; it is released when its clip ends
  // or is destroyed, when newer one-shots need its place, or with the system.
  voices_[v] = Voice{Kind::AtPoint, nullptr, &clip, Mathf::Clamp01(volume), position, ++starts_};
  backend_->Start(v, clip, ParamsFor(voices_[v], FindListener()), 0);
  return true;
}

void AudioSystem::Stop(AudioSource& source) { SourceGone(source); }

// Afterwards no voice record points at the source, so UpdateAudio cannot reach it once it is
// destroyed.
void AudioSystem::SourceGone(AudioSource& source) {
  for (int i = 0; i < static_cast<int>(voices_.size()); ++i)
    if (voices_[i].source == &source) Release(i);
  source.voice_ = -1;
  source.paused_ = false;
}

void AudioSystem::Pause(AudioSource& source) {
  for (int i = 0; i < static_cast<int>(voices_.size()); ++i)
    if (voices_[i].source == &source) backend_->Pause(i);
  // One-shots are paused too, but a source without a clip voice is not marked as paused.
  if (source.voice_ >= 0) source.paused_ = true;
}

void AudioSystem::UnPause(AudioSource& source) {
  for (int i = 0; i < static_cast<int>(voices_.size()); ++i)
    if (voices_[i].source == &source) backend_->Resume(i);
  source.paused_ = false;
}

double AudioSystem::Time(const AudioSource& source) const {
  return source.voice_ >= 0 ? backend_->Time(source.voice_) : 0.0;
}

void AudioSystem::Seek(AudioSource& source, double seconds) {
  // Wraps by the clip the voice is playing, not by source.clip, which may have been reassigned
  // since Play.
  if (source.voice_ >= 0) backend_->Seek(source.voice_, InsideClip(*voices_[source.voice_].clip, seconds));
}

bool AudioSystem::Playing(const AudioSource& source) const {
  // Asks the backend because voice_ stays set after the clip has ended, until the next UpdateAudio
  // releases it.
  return source.voice_ >= 0 && backend_->State(source.voice_) == VoiceState::Playing;
}

// Voices are released before ForgetClip, which expects that none plays the clip any more.
void AudioSystem::ClipDestroyed(const AudioClip& clip) {
  for (int i = 0; i < static_cast<int>(voices_.size()); ++i)
    if (voices_[i].clip == &clip) Release(i);
  backend_->ForgetClip(clip);
}

// --- the frame ----------------------------------------------------------------------------------------

AudioSystem::Listener AudioSystem::FindListener() {
  const auto& listeners = AudioListener::Enabled();
  if (!listeners.empty()) {
    if (listeners.size() > 1 && !warnedListeners_) {
      log::Error("Audio: {} audio listeners are enabled; only the one on '{}' hears", listeners.size(),
                 listeners.front()->Owner().Name());
      warnedListeners_ = true;
    }
    const SceneObject& o = listeners.front()->Owner();
    return {o.Position(), o.Rotation()};
  }
  SceneObject* camera = camera_.Get();
  // The camera found last is kept while it exists, is active and still has the tag; otherwise the
  // scene is searched again, on each call for as long as none is found.
  if (!camera || !camera->ActiveInHierarchy() || !camera->CompareTag("MainCamera")) {
    Runtime* runtime = Runtime::Current();
    camera = runtime ? runtime->FindWithTag("MainCamera") : nullptr;
    camera_ = Ref<SceneObject>(camera);
  }
  if (camera) return {camera->Position(), camera->Rotation()};
  return {Vector3::Zero(), Quaternion::Identity()};
}

// The starting values are the settings of a point sound; a voice with a source replaces them with
// the source's current fields, so changes to those are heard at the next update.
VoiceParams AudioSystem::ParamsFor(const Voice& v, const Listener& listener) const {
  float volume = v.volume;
  float pitch = 1;
  float blend = 1;
  float minDistance = 1;
  float maxDistance = 500;
  AudioRolloffMode mode = AudioRolloffMode::Logarithmic;
  bool loop = false;
  Vector3 position = v.point;
  if (v.source) {
    const AudioSource& s = *v.source;
    // Volume 0.8 with a one-shot scale of 0.5 gives 0.4; for the clip itself the scale is left
    // out.
    volume = s.mute ? 0.0f : Mathf::Clamp01(s.volume) * (v.kind == Kind::OneShot ? v.volume : 1.0f);
    pitch = Mathf::Clamp(s.pitch, 0.0f, AudioSource::kMaxPitch);
    blend = Mathf::Clamp01(s.spatialBlend);
    minDistance = s.minDistance;
    maxDistance = s.maxDistance;
    mode = s.rolloffMode;
    // A one-shot of a looping source does not loop, otherwise it would hold its voice without
    // ending.
    loop = v.kind == Kind::Clip && s.loop;
    position = s.Owner().Position();
  }
  if (!(pitch >= 0)) pitch = 1;  // not a number
  if (!(volume >= 0)) volume = 0;

  // A sound slowed to a stop is silent (an engine loop run down to pitch 0 holds one sample, a
  // constant offset): below kAudiblePitch the gain follows the pitch down.
  if (pitch < kAudiblePitch) volume *= pitch / kAudiblePitch;

  VoiceParams p;
  p.pitch = pitch;
  p.loop = loop;
  p.gain = volume;
  // A flat sound skips this block and keeps its full volume and the zero direction that means
  // none.
  if (blend > 0) {
    // Turns the world offset into the listener's frame: for a listener facing +x, a sound further
    // along +x comes out straight ahead on +z.
    const Vector3 relative = Quaternion::Inverse(listener.rotation) * (position - listener.position);
    const float distance = relative.Magnitude();
    const float fade = RolloffGain(mode, minDistance, maxDistance, distance);
    // With blend 0.5 and fade 0.2 the factor is 0.5 + 0.1 = 0.6.
    p.gain = volume * ((1 - blend) + blend * fade);
    // Half-way blends pull the direction towards straight ahead, which is how a flat sound pans.
    if (distance > 1e-4f) {
      // A sound practically at the listener skips this division and keeps the zero direction.
      const Vector3 toward = relative * (1 / distance);
      // A sound directly to the right at blend 0.5 mixes to (0.5, 0, 0.5), which is 45 degrees to
      // the right.
      const Vector3 mixed = Vector3::Forward() * (1 - blend) + toward * blend;
      p.direction = mixed.Normalized();
    }
  }
  p.gain = Mathf::Clamp01(p.gain);
  return p;
}

void AudioSystem::UpdateAudio() {
  // Real time, so the backend is not told of slowed or paused game time. The engine:: prefix is
  // needed because the member function Time hides the class.
  backend_->BeginUpdate(engine::Time::UnscaledDeltaTime());
  backend_->SetMasterGain(Audio::MasterVolume());
  const Listener listener = FindListener();
  for (int i = 0; i < static_cast<int>(voices_.size()); ++i) {
    const Voice& v = voices_[i];
    if (v.kind == Kind::Free) continue;
    // Paused voices report Paused, not Stopped, and so keep their place. `v` refers to the record
    // that Release resets, hence the continue.
    if (backend_->State(i) == VoiceState::Stopped) {
      Release(i);
      continue;
    }
    backend_->Apply(i, ParamsFor(v, listener));
  }
  backend_->EndUpdate();
}

}  // namespace engine
