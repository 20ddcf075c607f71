/*
 * Turns float samples, bytes in memory or a file into clips of interleaved 16-bit samples, and
 * hands those samples back as floats. LoadFile reads the whole file and passes it to Decode, which
 * picks a decoder by the first four bytes; Create and Decode log an error and return null when
 * they refuse their input. A dying clip reports to the current audio system, so that no voice is
 * left playing samples that are about to vanish.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/VorbisDecoder.h"
#include "engine/audio/WavDecoder.h"
#include "engine/core/Log.h"

namespace engine {

AudioClip::~AudioClip() {
  // Voices still playing this clip stop, and the backend lets go of its copy.
  if (AudioSystem* system = AudioSystem::Current()) system->ClipDestroyed(*this);
}

std::unique_ptr<AudioClip> AudioClip::Create(std::string name, int channels, int frequency,
                                             std::span<const float> samples) {
  // The code below relies on this check: a channel count of 0 would make the remainder by channels
  // a division by zero.
  if ((channels != 1 && channels != 2) || frequency <= 0) {
    log::Error("Audio clip '{}': {} channels at {} Hz refused (mono or stereo at a positive rate)", name,
               channels, frequency);
    return nullptr;
  }
  auto clip = std::make_unique<AudioClip>();
  // The name is copied here before the next line moves it away, so the order of the two calls
  // matters.
  clip->SetName(name);
  clip->SetPath(std::move(name));
  clip->pcm_.channels = channels;
  clip->pcm_.frequency = frequency;
  // Drops an incomplete last frame: 7 stereo samples keep 6.
  const size_t count = samples.size() - samples.size() % static_cast<size_t>(channels);
  clip->pcm_.samples.resize(count);
  for (size_t i = 0; i < count; ++i) {
    // Infinite values become silence like not-a-number, not full scale, and lround gets only
    // finite input.
    const float v = std::isfinite(samples[i]) ? std::clamp(samples[i], -1.0f, 1.0f) : 0.0f;
    // 0.5 gives 16383.5, stored as 16384; -1 gives -32767, so -32768 does not come out of here.
    clip->pcm_.samples[i] = static_cast<int16_t>(std::lround(v * 32767.0f));
  }
  return clip;
}

std::unique_ptr<AudioClip> AudioClip::Decode(std::string name, std::span<const uint8_t> bytes) {
  LoadResult<PcmData> pcm = LoadResult<PcmData>::Fail("neither a WAV nor an Ogg Vorbis file");
  // The size test comes first so that memcmp does not read past a shorter buffer.
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0) {
    pcm = DecodeWav(bytes);
  } else if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) {
    pcm = DecodeVorbis(bytes);
  }
  if (!pcm) {
    log::Error("Audio clip '{}': {}", name, pcm.Error());
    return nullptr;
  }
  auto clip = std::make_unique<AudioClip>();
  clip->SetName(name);
  clip->SetPath(std::move(name));
  clip->pcm_ = std::move(pcm.Value());
  return clip;
}

std::unique_ptr<AudioClip> AudioClip::LoadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    log::Error("Audio clip '{}': cannot open the file", path);
    return nullptr;
  }
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return Decode(path, bytes);
}

float AudioClip::Length() const {
  return pcm_.frequency > 0 ? static_cast<float>(Samples()) / static_cast<float>(pcm_.frequency) : 0.0f;
}

bool AudioClip::GetData(std::span<float> out, int offset) const {
  // The offset counts frames, so in a stereo clip offset 10 starts at sample 20. An offset equal
  // to Samples() is accepted and copies nothing.
  if (offset < 0 || offset > Samples()) return false;
  const size_t first = static_cast<size_t>(offset) * static_cast<size_t>(pcm_.channels);
  // Near the end fewer values than asked for are copied; the rest of `out` keeps its old content
  // and the result is still true.
  const size_t n = std::min(out.size(), pcm_.samples.size() - first);
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<float>(pcm_.samples[first + i]) / 32767.0f;
  return true;
}

}  // namespace engine
