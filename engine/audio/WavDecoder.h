#pragma once
// RIFF/WAVE files: PCM 8 and 16-bit, 32-bit float (also in the extensible layout), mono or stereo.
#include <cstdint>
#include <span>

#include "engine/audio/PcmData.h"
#include "engine/core/LoadResult.h"

namespace engine {

// The samples, or why the bytes are not such a file.
LoadResult<PcmData> DecodeWav(std::span<const uint8_t> bytes);

}  // namespace engine
