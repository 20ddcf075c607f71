#pragma once
// A backend that renders nothing but keeps what a listener would hear: which clip each voice plays,
// at which gain and pitch, from which direction, and how far into the clip it is. Playback advances
// with the real frame time times the pitch. Used by tests and when no sound device opens.
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

class HeadlessAudioBackend final : public AudioBackend {
 public:
  struct Voice {
    const AudioClip* clip = nullptr;
    VoiceState state = VoiceState::Stopped;
    VoiceParams params;
    double time = 0;
    double length = 0;
    bool fresh = false;  // started this frame: no time has passed for it yet
  };

  explicit HeadlessAudioBackend(int voices = 64);

  std::string_view Name() const override { return "headless"; }
  int VoiceCount() const override { return static_cast<int>(voices_.size()); }
  void Start(int voice, const AudioClip& clip, const VoiceParams& params, double offset) override;
  void Stop(int voice) override;
  void Pause(int voice) override;
  void Resume(int voice) override;
  void Apply(int voice, const VoiceParams& params) override { voices_[voice].params = params; }
  void Seek(int voice, double seconds) override;
  VoiceState State(int voice) const override { return voices_[voice].state; }
  double Time(int voice) const override { return voices_[voice].time; }
  void SetMasterGain(float gain) override { master_ = gain; }
  void BeginUpdate(double realSeconds) override;
  void ForgetClip(const AudioClip& clip) override;

  // What is heard.
  const Voice& VoiceAt(int voice) const { return voices_[voice]; }
  float MasterGain() const { return master_; }
  // Voices playing (not paused) right now.
  int PlayingCount() const;
  // The playing voice with this clip, or null (the first one when several play it).
  const Voice* FindPlaying(const AudioClip& clip) const;

 private:
  std::vector<Voice> voices_;
  float master_ = 1;
};

}  // namespace engine
