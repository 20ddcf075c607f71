#pragma once
// The audio service of the loop. At the end of every frame (UpdateAudio) it places the listener,
// works out each playing voice's gain (volume × distance fade, blended by spatialBlend), pitch and
// direction from its source's object, hands them to the backend, and frees the voices whose clips
// ended. Voices come from a fixed pool: nothing is allocated per frame.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioRolloffMode.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Ref.h"
#include "engine/core/RuntimeSystem.h"
#include "engine/core/Vector3.h"

namespace engine {

class AudioClip;
class AudioSource;
class SceneObject;

class AudioSystem : public RuntimeSystem {
 public:
  explicit AudioSystem(std::unique_ptr<AudioBackend> backend);
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  // The backend named by ZAVRIN_AUDIO ("headless" or "openal"; openal when unset). When OpenAL
  // cannot open a device the headless backend takes over, with a log line saying so.
  static std::unique_ptr<AudioSystem> FromEnvironment();
  static std::unique_ptr<AudioBackend> MakeBackend(std::string_view name);

  // The system sources play through (the latest made), or null.
  static AudioSystem* Current();
  AudioBackend& Backend() { return *backend_; }

  void UpdateAudio() override;

  // Voices in use (clips and one-shots playing or paused).
  int VoicesInUse() const { return static_cast<int>(voices_.size() - free_.size()); }

  // One source layers at most this many one-shots; a further one takes the place of its oldest.
  static constexpr int kOneShotsPerSource = 4;
  // One-shots and point sounds together take at most this many voices (half the pool), so a pile-up
  // of hits never leaves the engine and tyre loops without a voice; past it the oldest gives way.
  int OneShotVoiceLimit() const { return oneShotLimit_; }
  // One-shots and point sounds playing now.
  int OneShotsInUse() const;

  // --- for AudioSource, AudioClip and Audio ---
  bool Play(AudioSource& source, double offset);
  void Stop(AudioSource& source);
  void Pause(AudioSource& source);
  void UnPause(AudioSource& source);
  bool PlayOneShot(AudioSource& source, const AudioClip& clip, float volumeScale);
  bool PlayAtPoint(const AudioClip& clip, const Vector3& position, float volume);
  double Time(const AudioSource& source) const;
  void Seek(AudioSource& source, double seconds);
  // The source's clip voice ended: the source no longer plays.
  bool Playing(const AudioSource& source) const;
  void ClipDestroyed(const AudioClip& clip);
  void SourceGone(AudioSource& source);

 private:
  enum class Kind { Free, Clip, OneShot, AtPoint };
  struct Voice {
    Kind kind = Kind::Free;
    AudioSource* source = nullptr;  // Clip and OneShot
    const AudioClip* clip = nullptr;
    float volume = 1;      // the one-shot's scale, or the point sound's volume
    Vector3 point;         // AtPoint
    uint64_t started = 0;  // start order, for giving way to newer one-shots
  };
  struct Listener {
    Vector3 position;
    Quaternion rotation;
  };

  int Acquire(const AudioClip& clip);
  // A voice for a one-shot of `source` (null for a point sound), freeing the oldest one-shot when
  // the source's or the pool's share is used up.
  int AcquireOneShot(const AudioClip& clip, const AudioSource* source);
  void Release(int voice);
  Listener FindListener();
  VoiceParams ParamsFor(const Voice& v, const Listener& listener) const;

  std::unique_ptr<AudioBackend> backend_;
  std::vector<Voice> voices_;
  std::vector<int> free_;
  AudioSystem* previous_ = nullptr;
  Ref<SceneObject> camera_;  // the "MainCamera" object last found
  int oneShotLimit_ = 1;
  uint64_t starts_ = 0;
  bool warnedFull_ = false;
  bool warnedListeners_ = false;
};

}  // namespace engine
