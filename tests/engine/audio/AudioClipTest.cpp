// Reading sound files: WAV written byte by byte here, and a small Ogg Vorbis file from data/.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/assets/FileAssetStore.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/WavDecoder.h"
#include "engine/core/Log.h"
#include "engine/platform/EngineTypes.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes the low byte first whatever the host's byte order, as WAV requires: 0x1234 becomes 0x34,
// 0x12. Bits above the sixteenth are dropped by the casts.
void Put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
void PutTag(Bytes& b, const char* tag) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(tag[i]));
}

// The tables fill this by position, so the order of the fields matters: {1, 2, 44100, 16} is
// 16-bit stereo PCM at 44.1 kHz.
struct Format {
  uint16_t tag;  // 1 PCM, 3 float, 0xFFFE extensible
  uint16_t channels;
  uint32_t rate;
  uint16_t bits;
  uint16_t subFormat = 0;  // for the extensible layout
};

// RIFF/WAVE with a format chunk, an optional odd-sized chunk before the data, and the data chunk
// (whose stated size may exceed what follows).
Bytes Wav(const Format& f, const Bytes& data, bool oddChunk = false, uint32_t statedDataSize = 0) {
  Bytes b;
  PutTag(b, "RIFF");
  Put32(b, 0);  // readers do not rely on the RIFF size
  PutTag(b, "WAVE");
  PutTag(b, "fmt ");
  const bool extensible = f.tag == 0xFFFE;
  // The size must match what is written below. The basic fields take 2+2+4+4+2+2 = 16 bytes, and
  // the extensible layout adds a 2-byte extension size and 22 bytes of extension, which makes 40.
  Put32(b, extensible ? 40 : 16);
  Put16(b, f.tag);
  Put16(b, f.channels);
  Put32(b, f.rate);
  // Bytes per second, then bytes per frame on the next line: 16-bit stereo at 44100 Hz gives
  // 176400 and 4.
  Put32(b, f.rate * f.channels * f.bits / 8);
  Put16(b, f.channels * f.bits / 8);
  Put16(b, f.bits);
  if (extensible) {
    Put16(b, 22);      // extension size
    Put16(b, f.bits);  // valid bits
    Put32(b, 0);       // channel mask
    Put16(b, f.subFormat);
    // These 14 bytes complete the 16-byte sub-format identifier begun by the tag above. With the
    // valid bits and channel mask the extension comes to 2+4+2+14 = 22 bytes, the size stated for
    // it.
    const uint8_t rest[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                              0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    b.insert(b.end(), rest, rest + 14);
  }
  if (oddChunk) {
    PutTag(b, "LIST");
    // The stated size leaves out the pad byte. A reader that steps by 3 instead of 4 lands one
    // byte early and misses the data chunk.
    Put32(b, 3);
    b.insert(b.end(), {'a', 'b', 'c', 0});  // three bytes and the pad byte
  }
  PutTag(b, "data");
  // Zero means "state the true size", so a false size can only be a nonzero one. The truncation
  // row passes 100 with two bytes of data.
  Put32(b, statedDataSize ? statedDataSize : static_cast<uint32_t>(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

Bytes FloatBytes(std::initializer_list<float> values) {
  Bytes b;
  for (float v : values) {
    uint32_t raw;
    // Copies the bit pattern rather than converting the value. Put32 then fixes the byte order.
    std::memcpy(&raw, &v, 4);
    Put32(b, raw);
  }
  return b;
}

TEST(AudioClipWav, DecodesPcmAndFloatAndRefusesWhatItCannotPlay) {
  struct Row {
    const char* what;
    Bytes file;
    int channels, frequency;
    std::vector<int16_t> samples;
    const char* error;  // null when it reads
  };
  // The expected samples follow from the scaling. 8-bit values are centred and multiplied by 256:
  // (255-128)*256 = 32512 and (0-128)*256 = -32768. Floats are clamped to -1..1 and scaled by
  // 32767: 0.5 gives 16383.5, rounded to 16384, and 2.0 gives 32767. The partial-frame row has
  // five bytes at four per frame, so one frame of two samples remains.
  const Row rows[] = {
      {"8-bit mono is unsigned around 128",
       Wav({1, 1, 8000, 8}, {0x80, 0xFF, 0x00}),
       1,
       8000,
       {0, 32512, -32768},
       nullptr},
      {"16-bit stereo, little-endian",
       Wav({1, 2, 44100, 16}, {0x01, 0x00, 0xFF, 0xFF, 0x00, 0x80, 0xFF, 0x7F}),
       2,
       44100,
       {1, -1, -32768, 32767},
       nullptr},
      {"float in the extensible layout",
       Wav({0xFFFE, 1, 48000, 32, 3}, FloatBytes({0.5f, -1.0f, 2.0f})),
       1,
       48000,
       {16384, -32767, 32767},
       nullptr},
      {"an odd-sized chunk is padded", Wav({1, 1, 22050, 16}, {0x10, 0x00}, true), 1, 22050, {16}, nullptr},
      {"a partial last frame is dropped", Wav({1, 2, 8000, 16}, {1, 0, 2, 0, 3}), 2, 8000, {1, 2}, nullptr},
      {"not RIFF",
       Bytes{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'},
       0,
       0,
       {},
       "not a RIFF/WAVE file"},
      {"24-bit",
       Wav({1, 1, 8000, 24}, {0, 0, 0}),
       0,
       0,
       {},
       "unsupported sample format (format tag 1, 24 bits)"},
      {"three channels",
       Wav({1, 3, 8000, 16}, {0, 0, 0, 0, 0, 0}),
       0,
       0,
       {},
       "3 channels: mono or stereo only"},
      {"data cut short",
       Wav({1, 1, 8000, 16}, {0, 0}, false, 100),
       0,
       0,
       {},
       "the 'data' chunk is truncated (2 of 100 bytes)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const engine::LoadResult<engine::PcmData> pcm = engine::DecodeWav(row.file);
    if (row.error) {
      EXPECT_FALSE(pcm.Ok());
      EXPECT_THAT(pcm.Error(), ::testing::HasSubstr(row.error));
      // A refused row is done here: its zero channels and frequency are fillers and are not
      // compared.
      continue;
    }
    // An ASSERT rather than an EXPECT, because the lines below read through the result, which
    // holds a value only on success.
    ASSERT_TRUE(pcm.Ok()) << pcm.Error();
    EXPECT_EQ(pcm->channels, row.channels);
    EXPECT_EQ(pcm->frequency, row.frequency);
    EXPECT_EQ(pcm->samples, row.samples);
  }
}

TEST(AudioClipWav, ClipsFromFilesAndSamples) {
  engine::LogCapture log;
  // Eight bytes at four per stereo frame make two frames, so at 1000 Hz the clip lasts 0.002 s.
  // Samples counts frames, not single values. The first frame is 0x4000 and 0xC000, that is 16384
  // and -16384, or about half scale either way.
  const Bytes file = Wav({1, 2, 1000, 16}, {0x00, 0x40, 0x00, 0xC0, 0x00, 0x20, 0x00, 0xE0});
  auto clip = engine::AudioClip::Decode("horn.wav", file);
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->Samples(), 2);
  EXPECT_FLOAT_EQ(clip->Length(), 0.002f);
  float out[4];
  // The data comes out interleaved, left then right, so out[3] is the right channel of the second
  // frame: 0xE000 is -8192, a quarter of full scale.
  ASSERT_TRUE(clip->GetData(out, 0));
  EXPECT_NEAR(out[0], 0.5f, 1e-4);
  EXPECT_NEAR(out[1], -0.5f, 1e-4);
  EXPECT_NEAR(out[3], -0.25f, 1e-4);

  // The name serves the log message; these five bytes match neither format, so the decoder gives
  // up with null instead of a clip.
  EXPECT_EQ(engine::AudioClip::Decode("noise.bin", Bytes{1, 2, 3, 4, 5}), nullptr);
  EXPECT_TRUE(log.Contains("Audio clip 'noise.bin': neither a WAV nor an Ogg Vorbis file"));
  EXPECT_EQ(engine::AudioClip::LoadFile("/no/such/engine.wav"), nullptr);
  EXPECT_TRUE(log.Contains("Audio clip '/no/such/engine.wav': cannot open the file"));

  const float samples[] = {0.25f, -2.0f, 1.0f};
  auto made = engine::AudioClip::Create("generated", 1, 100, samples);
  ASSERT_NE(made, nullptr);
  // 0.25 * 32767 = 8191.75, which rounds to 8192.
  EXPECT_EQ(made->Data(), (std::vector<int16_t>{8192, -32767, 32767}));  // clipped to -1..1
  EXPECT_EQ(engine::AudioClip::Create("surround", 6, 100, samples), nullptr);
  EXPECT_TRUE(log.Contains("Audio clip 'surround': 6 channels at 100 Hz refused"));
}

TEST(AudioClipVorbis, DecodesTheToneAndRefusesACutFile) {
  engine::LogCapture log;
  const std::string path = ZAVRIN_SOURCE_DIR "/tests/engine/audio/data/tone440.ogg";
  auto clip = engine::AudioClip::LoadFile(path);
  // The message is built only on failure, and the check for an empty log keeps back() from being
  // called on an empty list.
  ASSERT_NE(clip, nullptr) << (log.Records().empty() ? "" : log.Records().back().message);
  EXPECT_EQ(clip->Channels(), 1);
  EXPECT_EQ(clip->Frequency(), 22050);
  EXPECT_NEAR(clip->Length(), 0.25f, 0.01f);
  // A 440 Hz tone at half scale: count the zero crossings and the peak.
  int crossings = 0, peak = 0;
  const auto& s = clip->Data();
  for (size_t i = 1; i < s.size(); ++i) {
    // Zero counts as positive here, so a sample that lands exactly on zero between two signs gives
    // one crossing, not two.
    if ((s[i - 1] < 0) != (s[i] < 0)) ++crossings;
    peak = std::max(peak, std::abs(static_cast<int>(s[i])));
  }
  // Each cycle crosses zero twice: about 220 crossings over 0.25 s are 110 cycles, or 440 Hz. The
  // margin of 9 Hz allows for roughly four crossings gained or lost at the ends.
  EXPECT_NEAR(crossings / 2.0 / clip->Length(), 440.0, 9.0);
  // Half scale is 16384. Vorbis is lossy, so the peak is held only to within about a tenth.
  EXPECT_NEAR(peak, 16384, 1600);

  std::ifstream in(path, std::ios::binary);
  Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // The start of the file survives the cut, so it is still recognized as Ogg. The failure
  // therefore comes from the Vorbis reader, as the message prefix below checks, and not from the
  // format detection.
  bytes.resize(200);  // inside the headers
  EXPECT_EQ(engine::AudioClip::Decode("cut.ogg", bytes), nullptr);
  EXPECT_TRUE(log.Contains("Audio clip 'cut.ogg': Ogg Vorbis:"));
}

}  // namespace

// Content files name clips by path: the file store decodes them like any other asset.
TEST(AudioClipAsset, TheFileStoreLoadsWavAndVorbisClipsByPath) {
  engine::RegisterEngineTypes();
  namespace fs = std::filesystem;
  const fs::path root = fs::path(::testing::TempDir()) / "clip-assets";
  // The folder has a fixed name and is not removed, so a later run may find it filled. Existing
  // directories are accepted, the streams truncate old files, and the copy below needs
  // overwrite_existing for the same reason.
  fs::create_directories(root / "sounds");
  const Bytes wav = Wav({1, 1, 8000, 16}, {0x00, 0x40, 0x00, 0xC0});
  // The unnamed stream closes at the end of the statement, so the bytes are on disk before the
  // store opens the file.
  std::ofstream(root / "sounds/horn.wav", std::ios::binary)
      .write(reinterpret_cast<const char*>(wav.data()), wav.size());
  fs::copy_file(fs::path(ZAVRIN_SOURCE_DIR) / "tests/engine/audio/data/tone440.ogg", root / "sounds/tone.ogg",
                fs::copy_options::overwrite_existing);
  std::ofstream(root / "sounds/broken.wav") << "not audio";

  engine::LogCapture log;
  engine::FileAssetStore store(root.string());
  const engine::AudioClip* horn = store.Load<engine::AudioClip>("sounds/horn.wav");
  ASSERT_NE(horn, nullptr);
  EXPECT_EQ(horn->Frequency(), 8000);
  EXPECT_EQ(horn->Samples(), 2);
  const engine::AudioClip* tone = store.Load<engine::AudioClip>("sounds/tone.ogg");
  ASSERT_NE(tone, nullptr);
  EXPECT_GT(tone->Samples(), 0);
  EXPECT_EQ(store.Load<engine::AudioClip>("sounds/broken.wav"), nullptr);
  EXPECT_TRUE(log.Contains("sounds/broken.wav"));
}
