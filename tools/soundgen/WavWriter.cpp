/*
 * Converts a clip's float samples to a 16-bit mono WAV image in memory and writes it to disk in
 * one go. Encoding appends the header fields byte by byte, so the result does not depend on the
 * host's byte order. Failures to create the directory, open the file or write to it come back as
 * false with a message.
 */
#include "soundgen/WavWriter.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace soundgen {
namespace {

void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v & 0xFF));
  b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

void PutTag(std::vector<uint8_t>& b, const char* tag) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(tag[i]));
}

}  // namespace

int16_t WavWriter::Quantize(float v) {
  // Clamping lets NaN through and rounding it to an integer has no defined value, so non-finite
  // samples become silence.
  if (!std::isfinite(v)) return 0;
  // Scaling by 32767 keeps both signs symmetric: -1 becomes -32767, and -32768 does not occur.
  return static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
}

std::vector<uint8_t> WavWriter::Encode(const SoundClip& clip) {
  const uint32_t dataBytes = static_cast<uint32_t>(clip.samples.size() * 2);
  std::vector<uint8_t> b;
  b.reserve(44 + dataBytes);
  PutTag(b, "RIFF");
  // The RIFF size leaves out its own tag and size field: 44 - 8 = 36 header bytes plus the data.
  Put32(b, 36 + dataBytes);
  PutTag(b, "WAVE");
  PutTag(b, "fmt ");
  Put32(b, 16);
  Put16(b, 1);  // PCM
  Put16(b, 1);  // mono
  Put32(b, static_cast<uint32_t>(clip.rate));
  Put32(b, static_cast<uint32_t>(clip.rate) * 2);  // bytes per second
  Put16(b, 2);                                     // bytes per frame
  Put16(b, 16);
  PutTag(b, "data");
  Put32(b, dataBytes);
  // The unsigned cast keeps the two's complement bits, so -1 is stored as FF FF.
  for (const float v : clip.samples) Put16(b, static_cast<uint16_t>(Quantize(v)));
  if (dataBytes & 1u) b.push_back(0);
  return b;
}

bool WavWriter::Write(const std::string& path, const SoundClip& clip, std::string& error) {
  std::error_code ec;
  const std::filesystem::path p(path);
  // A bare file name has no parent to create, and a directory that already exists is not an error.
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
  if (ec) {
    error = "cannot create " + p.parent_path().string() + ": " + ec.message();
    return false;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) {
    error = "cannot open " + path + " for writing";
    return false;
  }
  const std::vector<uint8_t> bytes = Encode(clip);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace soundgen
