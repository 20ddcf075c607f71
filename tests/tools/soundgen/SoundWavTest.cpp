// The WAV writer: header fields and sample coding checked byte by byte, and read back by the game's
// own decoder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "engine/audio/WavDecoder.h"
#include "soundgen/WavWriter.h"

namespace {

using soundgen::SoundClip;
using soundgen::WavWriter;

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t U16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

TEST(SoundWav, HeaderAndSamplesAreMono16BitPcm) {
  SoundClip clip;
  clip.rate = 22050;
  clip.samples = {0.0f, 1.0f, -0.5f, 2.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()};
  const std::vector<uint8_t> b = WavWriter::Encode(clip);
  ASSERT_EQ(b.size(), 44u + 12u);
  EXPECT_EQ(std::memcmp(b.data(), "RIFF", 4), 0);
  EXPECT_EQ(U32(b, 4), 36u + 12u);
  EXPECT_EQ(std::memcmp(b.data() + 8, "WAVEfmt ", 8), 0);
  EXPECT_EQ(U32(b, 16), 16u);     // format chunk size
  EXPECT_EQ(U16(b, 20), 1u);      // PCM
  EXPECT_EQ(U16(b, 22), 1u);      // mono
  EXPECT_EQ(U32(b, 24), 22050u);  // rate
  EXPECT_EQ(U32(b, 28), 44100u);  // bytes per second
  EXPECT_EQ(U16(b, 32), 2u);      // block align
  EXPECT_EQ(U16(b, 34), 16u);     // bits
  EXPECT_EQ(std::memcmp(b.data() + 36, "data", 4), 0);
  EXPECT_EQ(U32(b, 40), 12u);
  // 0, full scale, -0.5 * 32767 = -16383.5 rounds away from zero, clipped highs and lows, NaN silenced.
  const int16_t expected[] = {0, 32767, -16384, 32767, -32767, 0};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(static_cast<int16_t>(U16(b, 44 + 2 * static_cast<size_t>(i))), expected[i]) << "sample " << i;

  const engine::LoadResult<engine::PcmData> pcm = engine::DecodeWav(b);
  ASSERT_TRUE(pcm.Ok()) << pcm.Error();
  EXPECT_EQ(pcm->channels, 1);
  EXPECT_EQ(pcm->frequency, 22050);
  ASSERT_EQ(pcm->samples.size(), 6u);
  EXPECT_EQ(pcm->samples[2], -16384);
}

TEST(SoundWav, WriteCreatesFoldersAndReportsFailure) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("zavrin-soundwav-" + std::to_string(getpid()));
  fs::remove_all(dir);
  SoundClip clip;
  clip.samples = {0.25f, -0.25f};
  std::string error;
  ASSERT_TRUE(WavWriter::Write((dir / "a/b/c.wav").string(), clip, error)) << error;
  EXPECT_EQ(fs::file_size(dir / "a/b/c.wav"), 48u);

  // A folder cannot be made below a plain file.
  EXPECT_FALSE(WavWriter::Write((dir / "a/b/c.wav/d.wav").string(), clip, error));
  EXPECT_FALSE(error.empty());
  fs::remove_all(dir);
}

}  // namespace
