#pragma once
// Ogg Vorbis files (stb_vorbis), mono or stereo.
#include <cstdint>
#include <span>
#include <string>

#include "engine/audio/PcmData.h"

namespace engine {

// Fills `out` and returns true, or returns false with the reason in `error`.
bool DecodeVorbis(std::span<const uint8_t> bytes, PcmData& out, std::string& error);

}  // namespace engine
