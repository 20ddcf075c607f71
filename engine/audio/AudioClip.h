#pragma once
// A sound asset: decoded 16-bit samples, mono or stereo, at the file's own rate. Made from a WAV or
// Ogg Vorbis file, or from samples computed in code (tests, generated sounds).
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/PcmData.h"
#include "engine/core/Asset.h"

namespace engine {

class AudioClip : public Asset {
 public:
  AudioClip() = default;
  ~AudioClip() override;

  // Samples in -1..1 (interleaved when stereo); out-of-range values are clipped. Null (logged) for
  // channel counts other than 1 and 2 or a non-positive rate.
  static std::unique_ptr<AudioClip> Create(std::string name, int channels, int frequency,
                                           std::span<const float> samples);
  // A WAV or Ogg Vorbis file in memory, told apart by its content; null with a logged error naming
  // `name` when it cannot be read.
  static std::unique_ptr<AudioClip> Decode(std::string name, std::span<const uint8_t> bytes);
  static std::unique_ptr<AudioClip> LoadFile(const std::string& path);

  int Channels() const { return pcm_.channels; }
  int Frequency() const { return pcm_.frequency; }
  // Frames (samples per channel).
  int Samples() const { return pcm_.Frames(); }
  // Seconds.
  float Length() const;
  const std::vector<int16_t>& Data() const { return pcm_.samples; }
  // Samples as -1..1 floats from frame `offset` on (interleaved); false when out of range.
  bool GetData(std::span<float> out, int offset) const;

 private:
  PcmData pcm_;
};

}  // namespace engine
