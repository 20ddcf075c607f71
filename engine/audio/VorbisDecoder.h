#pragma once
// Ogg Vorbis files (stb_vorbis), mono or stereo.
#include <cstdint>
#include <span>

#include "engine/audio/PcmData.h"
#include "engine/core/LoadResult.h"

namespace engine {

// The samples, or why the bytes are not such a file.
LoadResult<PcmData> DecodeVorbis(std::span<const uint8_t> bytes);

}  // namespace engine
