#pragma once
// Ogg Vorbis files, mono or stereo, through the reference decoder (libvorbisfile).
#include <cstdint>
#include <span>

#include "engine/audio/PcmData.h"
#include "engine/core/LoadResult.h"

namespace engine {

// Longest sound a file may decode to, in samples over all channels (128 MiB of 16-bit PCM: eleven
// minutes of 48 kHz stereo). A small file that claims more is refused instead of filling memory.
inline constexpr size_t kMaxVorbisSamples = size_t{64} * 1024 * 1024;

// The samples, or why the bytes are not such a file.
LoadResult<PcmData> DecodeVorbis(std::span<const uint8_t> bytes);

}  // namespace engine
