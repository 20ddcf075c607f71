/*
 * Turns a RIFF/WAVE file in memory into interleaved 16-bit samples. DecodeWav first walks the
 * chunks, noting the format fields and where the sample data lies, and judges them only after the
 * walk, so the two chunks may come in either order. The conversion loop relies on those checks for
 * its divisor and its reads.
 */
#include "engine/audio/WavDecoder.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {
namespace {

// Builds the value from little-endian bytes on any machine and at any alignment: 0x34 0x12 gives
// 0x1234.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  // Widened before shifting, since a byte promoted to int could overflow when shifted by 24.
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
// The highest sample rate recorders write.
constexpr uint32_t kMaxWavFrequency = 384000;

}  // namespace

LoadResult<PcmData> DecodeWav(std::span<const uint8_t> bytes) {
  using Result = LoadResult<PcmData>;
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
      std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    return Result::Fail("not a RIFF/WAVE file");
  bool haveFormat = false;
  uint16_t tag = 0, channels = 0, blockAlign = 0, bits = 0;
  uint32_t frequency = 0;
  const uint8_t* data = nullptr;
  size_t dataSize = 0;

  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const uint8_t* chunk = bytes.data() + at;
    const uint32_t size = U32(chunk + 4);
    const size_t body = at + 8;
    const bool isData = std::memcmp(chunk, "data", 4) == 0;
    // The loop condition guarantees body is within the file, so the subtraction cannot wrap, and
    // comparing this way avoids adding an untrusted size.
    if (size > bytes.size() - body)
      return Result::Fail(fmt::format("the '{}' chunk is truncated ({} of {} bytes)",
                                      std::string_view(reinterpret_cast<const char*>(chunk), 4),
                                      bytes.size() - body, size));
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      // The fields read below end at byte 16.
      if (size < 16) return Result::Fail("the format chunk is too short");
      const uint8_t* f = bytes.data() + body;
      tag = U16(f);
      channels = U16(f + 2);
      frequency = U32(f + 4);
      blockAlign = U16(f + 12);
      bits = U16(f + 14);
      if (tag == kFormatExtensible) {
        if (size < 40) return Result::Fail("the extensible format chunk is too short");
        tag = U16(f + 24);  // the first two bytes of the sub-format id are the plain format tag
      }
      haveFormat = true;
    } else if (isData) {
      // If there are several data chunks, the last one is used.
      data = bytes.data() + body;
      dataSize = size;
    }
    // A 5-byte chunk moves on by 6. A missing pad byte at the end of the file only ends the loop.
    at = body + size + (size & 1u);  // chunks are padded to even sizes
  }

  if (!haveFormat) return Result::Fail("no format chunk");
  if (!data) return Result::Fail("no data chunk");
  const bool pcm = tag == kFormatPcm && (bits == 8 || bits == 16);
  const bool floats = tag == kFormatFloat && bits == 32;
  if (!pcm && !floats)
    return Result::Fail(fmt::format(
        "unsupported sample format (format tag {}, {} bits): PCM 8/16-bit or 32-bit float only", tag, bits));
  if (channels != 1 && channels != 2)
    return Result::Fail(fmt::format("{} channels: mono or stereo only", channels));
  // A rate past an int's range would turn negative on the way to the player.
  if (frequency == 0 || frequency > kMaxWavFrequency || blockAlign != channels * bits / 8)
    return Result::Fail(
        fmt::format("inconsistent format ({} Hz, block of {} bytes for {} channels of {} bits)", frequency,
                    blockAlign, channels, bits));

  // With 10 data bytes and 4-byte blocks, 2 frames remain. An empty data chunk succeeds with no
  // samples.
  const size_t frames = dataSize / blockAlign;  // a partial last frame is dropped
  const size_t count = frames * channels;
  PcmData out;
  out.channels = channels;
  out.frequency = static_cast<int>(frequency);
  out.samples.resize(count);
  for (size_t i = 0; i < count; ++i) {
    if (bits == 8) {
      // Moves the midpoint 128 to 0: 0 becomes -32768 and 255 becomes 32512.
      out.samples[i] =
          static_cast<int16_t>((static_cast<int>(data[i]) - 128) * 256);  // 8-bit WAV is unsigned
    } else if (bits == 16) {
      out.samples[i] = static_cast<int16_t>(U16(data + 2 * i));
    } else {
      const uint32_t raw = U32(data + 4 * i);
      float v;
      std::memcpy(&v, &raw, sizeof v);
      // Infinities and NaN become silence; clamp would let a NaN through to lround, whose result
      // is then unspecified.
      if (!std::isfinite(v)) v = 0;
      // Louder values are clipped, and both ends scale alike: 1 gives 32767, -1 gives -32767 and
      // 0.5 rounds to 16384.
      out.samples[i] = static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
    }
  }
  return Result::Ok(std::move(out));
}

}  // namespace engine
