#pragma once
// RIFF/WAVE output: mono, 16-bit PCM, the plain 44-byte header every reader knows.
#include <cstdint>
#include <string>
#include <vector>

#include "soundgen/SoundClip.h"

namespace soundgen {

class WavWriter {
 public:
  // -1..1 to a 16-bit sample, rounded to nearest; values outside are clipped.
  static int16_t Quantize(float v);
  static std::vector<uint8_t> Encode(const SoundClip& clip);
  // Writes the file (creating folders); false with the reason in `error`.
  static bool Write(const std::string& path, const SoundClip& clip, std::string& error);
};

}  // namespace soundgen
