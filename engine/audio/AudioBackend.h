#pragma once
// What plays the sound: a fixed pool of voices, each playing one clip. The audio system decides what
// each voice plays and with which gain, pitch and direction; a backend only renders that.
#include <string_view>

#include "engine/core/Vector3.h"

namespace engine {

class AudioClip;

struct VoiceParams {
  float gain = 1;   // volume × distance attenuation, before the master volume (0..1)
  float pitch = 1;  // playback rate (0..AudioSource::kMaxPitch)
  bool loop = false;
  // Where the sound comes from in the listener's frame (x right, y up, z forward), a unit vector;
  // zero for sounds with no direction (2-D).
  Vector3 direction = Vector3::Zero();

  friend bool operator==(const VoiceParams&, const VoiceParams&) = default;
};

enum class VoiceState { Stopped, Playing, Paused };

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;

  virtual std::string_view Name() const = 0;
  // Size of the voice pool; voices are numbered 0..VoiceCount()-1.
  virtual int VoiceCount() const = 0;

  // Starts `clip` on `voice` at `offset` seconds into it.
  virtual void Start(int voice, const AudioClip& clip, const VoiceParams& params, double offset) = 0;
  virtual void Stop(int voice) = 0;
  virtual void Pause(int voice) = 0;
  virtual void Resume(int voice) = 0;
  virtual void Apply(int voice, const VoiceParams& params) = 0;
  virtual void Seek(int voice, double seconds) = 0;
  // Stopped also once a clip that does not loop has played to its end.
  virtual VoiceState State(int voice) const = 0;
  // Seconds into the clip.
  virtual double Time(int voice) const = 0;
  // 0..1, applied on top of every voice.
  virtual void SetMasterGain(float gain) = 0;

  // Brackets the audio work of a frame that took `realSeconds`: changes made in between are heard
  // together.
  virtual void BeginUpdate(double /*realSeconds*/) {}
  virtual void EndUpdate() {}
  // The clip is going away: no voice plays it any more; let go of any copy of its samples.
  virtual void ForgetClip(const AudioClip& clip) = 0;
};

}  // namespace engine
