#pragma once
// The generated library, rendered once per test run, and each clip as the game's loader reads it back.
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "soundgen/SoundClip.h"
#include "soundgen/SoundLibrary.h"
#include "soundgen/WavWriter.h"

namespace soundtest {

inline const std::vector<soundgen::SoundClip>& Library() {
  static const std::vector<soundgen::SoundClip> clips = soundgen::SoundLibrary::Build();
  return clips;
}

// Decoded from the WAV bytes, in library order; null where the decoder refused the file.
inline const std::vector<std::unique_ptr<engine::AudioClip>>& Decoded() {
  static const std::vector<std::unique_ptr<engine::AudioClip>> decoded = [] {
    std::vector<std::unique_ptr<engine::AudioClip>> out;
    for (const soundgen::SoundClip& c : Library())
      out.push_back(engine::AudioClip::Decode(c.name, soundgen::WavWriter::Encode(c)));
    return out;
  }();
  return decoded;
}

// 16-bit samples as -1..1 floats.
inline std::vector<float> Samples(const engine::AudioClip& clip) {
  std::vector<float> x;
  x.reserve(clip.Data().size());
  for (const int16_t s : clip.Data()) x.push_back(s / 32768.0f);
  return x;
}

}  // namespace soundtest
