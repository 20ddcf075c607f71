#pragma once
// RIFF/WAVE files: PCM 8 and 16-bit, 32-bit float (also in the extensible layout), mono or stereo.
#include <cstdint>
#include <span>
#include <string>

#include "engine/audio/PcmData.h"

namespace engine {

// Fills `out` and returns true, or returns false with the reason in `error`.
bool DecodeWav(std::span<const uint8_t> bytes, PcmData& out, std::string& error);

}  // namespace engine
