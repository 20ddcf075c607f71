#include "engine/audio/VorbisDecoder.h"

#include <fmt/format.h>

#include <climits>

// Debian ships the whole decoder in this header; this is the one file that compiles it.
#include <stb/stb_vorbis.h>

namespace engine {
namespace {

const char* VorbisErrorText(int code) {
  switch (code) {
    case VORBIS_need_more_data:
    case VORBIS_unexpected_eof:
      return "the stream ends too early";
    case VORBIS_invalid_setup:
    case VORBIS_invalid_stream:
      return "the stream is damaged";
    case VORBIS_missing_capture_pattern:
      return "not an Ogg stream";
    case VORBIS_invalid_stream_structure_version:
    case VORBIS_invalid_first_page:
      return "not an Ogg Vorbis stream";
    case VORBIS_outofmem:
      return "out of memory";
    case VORBIS_feature_not_supported:
      return "uses a feature the decoder does not support (floor 0)";
    case VORBIS_ogg_skeleton_not_supported:
      return "Ogg Skeleton streams are not supported";
    default:
      return "cannot be decoded";
  }
}

}  // namespace

LoadResult<PcmData> DecodeVorbis(std::span<const uint8_t> bytes) {
  using Result = LoadResult<PcmData>;
  if (bytes.size() > static_cast<size_t>(INT_MAX)) return Result::Fail("the file is too large");
  int code = 0;
  stb_vorbis* v = stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &code, nullptr);
  if (!v) return Result::Fail(fmt::format("Ogg Vorbis: {}", VorbisErrorText(code)));
  const stb_vorbis_info info = stb_vorbis_get_info(v);
  if (info.channels != 1 && info.channels != 2) {
    stb_vorbis_close(v);
    return Result::Fail(fmt::format("Ogg Vorbis: {} channels: mono or stereo only", info.channels));
  }
  PcmData out;
  out.channels = info.channels;
  out.frequency = static_cast<int>(info.sample_rate);
  const unsigned int total = stb_vorbis_stream_length_in_samples(v);
  out.samples.reserve(static_cast<size_t>(total) * static_cast<size_t>(info.channels));
  short buffer[4096];
  for (;;) {
    const int frames = stb_vorbis_get_samples_short_interleaved(v, info.channels, buffer, 4096);
    if (frames <= 0) break;
    out.samples.insert(out.samples.end(), buffer, buffer + frames * info.channels);
  }
  const int last = stb_vorbis_get_error(v);
  stb_vorbis_close(v);
  if (last != VORBIS__no_error && out.samples.empty())
    return Result::Fail(fmt::format("Ogg Vorbis: {}", VorbisErrorText(last)));
  return Result::Ok(std::move(out));
}

}  // namespace engine
