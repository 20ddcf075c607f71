/*
 * Decodes a whole Ogg Vorbis file held in memory into interleaved 16-bit samples. libvorbisfile
 * pulls the bytes through the read, seek and tell callbacks, which share one MemoryStream
 * position. DecodeVorbis opens the stream, checks the first link's layout, then appends decoded
 * blocks until the end, an error or the size limit. Once the open has succeeded, each way out must
 * pass through ov_clear.
 */
#include "engine/audio/VorbisDecoder.h"

#include <fmt/format.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <bit>
#include <cstring>

namespace engine {
namespace {

// The file's bytes as the stream libvorbisfile reads through its callbacks.
struct MemoryStream {
  std::span<const uint8_t> bytes;
  // Never past bytes.size(), which keeps the subtraction in ReadMemory from wrapping.
  size_t at = 0;
};

size_t ReadMemory(void* into, size_t size, size_t count, void* source) {
  auto& s = *static_cast<MemoryStream*>(source);
  if (size == 0) return 0;
  // Whole items only, as fread does: with 10 bytes left, a request for 5 items of 4 bytes gives 2
  // and moves on by 8.
  const size_t items = std::min(count, (s.bytes.size() - s.at) / size);
  if (items > 0) std::memcpy(into, s.bytes.data() + s.at, items * size);
  s.at += items * size;
  return items;
}

int SeekMemory(void* source, ogg_int64_t offset, int whence) {
  auto& s = *static_cast<MemoryStream*>(source);
  const auto size = static_cast<ogg_int64_t>(s.bytes.size());
  ogg_int64_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<ogg_int64_t>(s.at);
  if (whence == SEEK_END) base = size;
  // Checks the offset against the room on either side before adding, so the sum cannot overflow; a
  // refused seek leaves the position alone. In 100 bytes, -10 from the end lands at 90.
  if (offset < -base || offset > size - base) return -1;
  s.at = static_cast<size_t>(base + offset);
  return 0;
}

long TellMemory(void* source) { return static_cast<long>(static_cast<MemoryStream*>(source)->at); }

const char* VorbisErrorText(int code) {
  switch (code) {
    case OV_EREAD:
      return "the stream ends too early";
    case OV_ENOTVORBIS:
      return "not an Ogg Vorbis stream";
    case OV_EVERSION:
      return "a Vorbis version this decoder does not know";
    case OV_EBADHEADER:
      return "its headers are damaged";
    case OV_EBADLINK:
    case OV_EFAULT:
      return "the stream is damaged";
    default:
      return "cannot be decoded";
  }
}

// Sample rates a sound can have (OpenAL plays any of them).
constexpr long kMaxFrequency = 384000;

}  // namespace

LoadResult<PcmData> DecodeVorbis(std::span<const uint8_t> bytes) {
  using Result = LoadResult<PcmData>;
  MemoryStream stream{bytes, 0};
  // No close callback, because the bytes belong to the caller.
  const ov_callbacks callbacks{ReadMemory, SeekMemory, nullptr, TellMemory};
  OggVorbis_File file;
  if (const int code = ov_open_callbacks(&stream, &file, nullptr, 0, callbacks); code != 0) {
    return Result::Fail(fmt::format("Ogg Vorbis: {}", VorbisErrorText(code)));
  }
  const vorbis_info* info = ov_info(&file, -1);
  // Missing info becomes 0 channels, which the check below refuses.
  const int channels = info ? info->channels : 0;
  const long frequency = info ? info->rate : 0;
  if (channels != 1 && channels != 2) {
    ov_clear(&file);
    return Result::Fail(fmt::format("Ogg Vorbis: {} channels: mono or stereo only", channels));
  }
  if (frequency < 1 || frequency > kMaxFrequency) {
    ov_clear(&file);
    return Result::Fail(
        fmt::format("Ogg Vorbis: a sample rate of {} Hz (1 to {} only)", frequency, kMaxFrequency));
  }
  // No reservation from the length the last page claims: it is whatever the file says. The vector
  // grows with what really decodes.
  PcmData out;
  out.channels = channels;
  out.frequency = static_cast<int>(frequency);
  constexpr bool kBigEndian = std::endian::native == std::endian::big;
  int16_t buffer[4096];
  int failure = 0;
  for (;;) {
    int link = 0;
    // Asks for signed 2-byte samples in the machine's own byte order, so the buffer can be used as
    // int16_t directly. The result is a byte count, 0 at the end, or a negative code.
    const long read =
        ov_read(&file, reinterpret_cast<char*>(buffer), sizeof buffer, kBigEndian ? 1 : 0, 2, 1, &link);
    if (read == 0) break;
    if (read == OV_HOLE) continue;  // a gap in the data; decoding goes on after it
    if (read < 0) {
      failure = static_cast<int>(read);
      break;
    }
    // A chained file may switch its layout between links; only the first one's is played.
    const vorbis_info* linkInfo = ov_info(&file, link);
    if (!linkInfo || linkInfo->channels != channels || linkInfo->rate != frequency) {
      failure = OV_EBADLINK;
      break;
    }
    const size_t count = static_cast<size_t>(read) / sizeof(int16_t);
    // Tested before the insert, so the output never grows past the limit.
    if (out.samples.size() + count > kMaxVorbisSamples) {
      ov_clear(&file);
      return Result::Fail(fmt::format("Ogg Vorbis: longer than {} samples", kMaxVorbisSamples));
    }
    out.samples.insert(out.samples.end(), buffer, buffer + count);
  }
  ov_clear(&file);
  // An error after some sound has decoded is not fatal: the samples up to that point are returned.
  // Only a failure with nothing decoded is reported.
  if (failure != 0 && out.samples.empty()) {
    return Result::Fail(fmt::format("Ogg Vorbis: {}", VorbisErrorText(failure)));
  }
  return Result::Ok(std::move(out));
}

}  // namespace engine
