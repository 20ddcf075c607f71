#pragma once
// OpenAL Soft: one AL source per voice, made once when the device opens; clip samples uploaded to an
// AL buffer on first play and kept until the clip goes. Every voice is listener-relative: the audio
// system works out direction and gain itself, so the AL listener stays at the origin and AL's own
// distance model is off.
//
// OpenAL Soft glides gain and pitch changes over a few milliseconds, but starts and stops a source
// on the spot: a loop cut mid-wave, or started on a sample far from zero, clicks. So a stop first
// takes the gain to 0 and the source is stopped once the device has faded it (kFadeSeconds of the
// device's own time later), and a loop starts silent and gets its gain from the next frame on.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Object.h"

namespace engine {

class OpenALAudioBackend final : public AudioBackend {
 public:
  // Opens the default device with up to `voices` voices; null with the reason in `error`.
  static std::unique_ptr<OpenALAudioBackend> Open(std::string& error, int voices = 64);
  // A device that plays into memory when asked (ALC_SOFT_loopback), stereo 16-bit at `rate`: whoever
  // drives it hears exactly what each frame sent, however busy the machine. Null with the reason.
  static std::unique_ptr<OpenALAudioBackend> OpenLoopback(int rate, std::string& error, int voices = 64);
  // A loopback device's next `frames` frames into `out` (2 × `frames` samples, left first).
  void Render(int16_t* out, int frames);
  ~OpenALAudioBackend() override;

  std::string_view Name() const override { return "openal"; }
  int VoiceCount() const override { return static_cast<int>(sources_.size()); }
  void Start(int voice, const AudioClip& clip, const VoiceParams& params, double offset) override;
  void Stop(int voice) override;
  void Pause(int voice) override;
  void Resume(int voice) override;
  void Apply(int voice, const VoiceParams& params) override;
  void Seek(int voice, double seconds) override;
  VoiceState State(int voice) const override;
  double Time(int voice) const override;
  void SetMasterGain(float gain) override;
  void BeginUpdate(double realSeconds) override;
  void EndUpdate() override;
  void ForgetClip(const AudioClip& clip) override;

  // The name of the device that opened.
  const std::string& DeviceName() const { return deviceName_; }

  static constexpr double kFadeSeconds = 0.04;

 private:
  using Clock = std::chrono::steady_clock;
  OpenALAudioBackend() = default;
  static std::unique_ptr<OpenALAudioBackend> MakeOn(void* device, const int* attributes, std::string& error,
                                                    int voices);
  // The device's own time: the wall clock, or on a loopback device the frames it has rendered.
  double DeviceSeconds() const;
  void Send(int voice, const VoiceParams& params, bool force);
  void StopNow(int voice);
  void StopFaded();
  unsigned BufferFor(const AudioClip& clip);

  void* device_ = nullptr;                              // ALCdevice
  void* context_ = nullptr;                             // ALCcontext
  void (*renderSamples_)(void*, void*, int) = nullptr;  // loopback only
  int loopbackRate_ = 0;
  int64_t rendered_ = 0;  // loopback frames rendered
  std::string deviceName_;
  std::vector<unsigned> sources_;
  std::vector<VoiceParams> sent_;  // what each AL source was last given
  std::vector<const AudioClip*> playing_;
  std::vector<VoiceParams> wanted_;  // what the system asked for, while held silent
  std::vector<uint8_t> heldSilent_;  // started this frame: gain 0 until the next
  std::vector<double> fadeEnd_;      // fading out: stopped at that device time
  std::vector<uint8_t> fading_;
  std::unordered_map<ObjectId, unsigned, ObjectIdHash> buffers_;
  float master_ = -1;
  // AL_SOFT_deferred_updates, when the library has it.
  void (*deferUpdates_)() = nullptr;
  void (*processUpdates_)() = nullptr;
};

}  // namespace engine
