#pragma once
// Decoded sound: interleaved signed 16-bit samples, what every backend plays.
#include <cstdint>
#include <vector>

namespace engine {

struct PcmData {
  int channels = 0;
  int frequency = 0;
  std::vector<int16_t> samples;  // frames × channels, interleaved (left, right, left, ...)

  int Frames() const {
    return channels > 0 ? static_cast<int>(samples.size() / static_cast<size_t>(channels)) : 0;
  }
};

}  // namespace engine
