#pragma once
// A sound on a scene object. Volume, pitch and the spatial settings may change every frame (an engine
// loop blended by RPM); the audio system reads them at the end of each frame. A source plays one clip
// at a time; PlayOneShot layers extra clips on top that follow the source.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioRolloffMode.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

class AudioSystem;

class AudioSource : public Component {
 public:
  static constexpr float kMaxPitch = 10;

  Ref<AudioClip> clip;
  bool loop = false;
  bool mute = false;
  float volume = 1;        // 0..1
  float pitch = 1;         // 0..kMaxPitch; 2 plays an octave up and twice as fast
  float spatialBlend = 0;  // 0 plays flat (2-D), 1 fully positional; in between blends the two
  bool playOnAwake = true;
  float minDistance = 1;    // metres: full volume up to here
  float maxDistance = 500;  // metres: where the fade ends (see AudioRolloffMode)
  AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;

  ~AudioSource() override;

  // Plays `clip` from the start (or from the time set while stopped). Needs a running audio system
  // and an active, enabled source; otherwise nothing plays.
  void Play();
  // Stops the clip and the one-shots of this source.
  void Stop();
  void Pause();
  void UnPause();
  // Plays `other` once on top of whatever this source plays, at volume × volumeScale.
  void PlayOneShot(const AudioClip* other, float volumeScale = 1);

  // The clip plays (paused counts as not playing).
  bool IsPlaying() const;
  bool IsPaused() const { return voice_ >= 0 && paused_; }
  // Seconds into the clip; while stopped, where the next Play starts.
  float PlaybackTime() const;
  void SetPlaybackTime(float seconds);

  // The distance fade of this source at `distance` metres (0..1), before spatialBlend.
  float DistanceGain(float distance) const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  static void Describe(TypeBuilder<AudioSource>& t) {
    t.Field("clip", &AudioSource::clip)
        .Field("loop", &AudioSource::loop)
        .Field("mute", &AudioSource::mute)
        .Field("volume", &AudioSource::volume)
        .Field("pitch", &AudioSource::pitch)
        .Field("spatialBlend", &AudioSource::spatialBlend)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("minDistance", &AudioSource::minDistance)
        .Field("maxDistance", &AudioSource::maxDistance)
        .Field("rolloffMode", &AudioSource::rolloffMode);
  }

 private:
  friend class AudioSystem;
  AudioSystem* system_ = nullptr;  // the system that played it last
  int voice_ = -1;                 // the voice playing the clip, or -1
  bool paused_ = false;
  float startTime_ = 0;
  bool warnedInactive_ = false;
};

}  // namespace engine
