// Sound files a modder or a broken download could hand the game: each is refused or read within
// what the file really holds, never a crash, an abort or memory for what the header merely claims.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/VorbisDecoder.h"
#include "engine/audio/WavDecoder.h"
#include "engine/core/Log.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes ToneFile() {
  std::ifstream in(ZAVRIN_SOURCE_DIR "/tests/engine/audio/data/tone440.ogg", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Ogg pages carry a CRC (polynomial 0x04C11DB7, no reflection) over the page with the field zeroed.
uint32_t OggCrc(const uint8_t* p, size_t n) {
  uint32_t crc = 0;
  for (size_t i = 0; i < n; ++i) {
    crc ^= static_cast<uint32_t>(p[i]) << 24;
    for (int k = 0; k < 8; ++k) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  return crc;
}

// Where each page starts, and its length.
std::vector<std::pair<size_t, size_t>> Pages(const Bytes& b) {
  std::vector<std::pair<size_t, size_t>> pages;
  for (size_t at = 0; at + 27 <= b.size() && std::memcmp(&b[at], "OggS", 4) == 0;) {
    const size_t segments = b[at + 26];
    size_t length = 27 + segments;
    for (size_t s = 0; s < segments; ++s) length += b[at + 27 + s];
    pages.emplace_back(at, length);
    at += length;
  }
  return pages;
}

void Reseal(Bytes& b, std::pair<size_t, size_t> page) {
  std::memset(&b[page.first + 22], 0, 4);
  const uint32_t crc = OggCrc(&b[page.first], page.second);
  for (int i = 0; i < 4; ++i)
    b[page.first + 22 + static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (8 * i));
}

TEST(VorbisFaults, TheToneFileIsWholeAndItsPagesAreFound) {
  const Bytes tone = ToneFile();
  const auto pages = Pages(tone);
  ASSERT_GE(pages.size(), 3u);
  EXPECT_EQ(pages.back().first + pages.back().second, tone.size());
  // Resealing an untouched page must give back its own CRC, or the tests below prove nothing.
  Bytes copy = tone;
  Reseal(copy, pages.back());
  EXPECT_EQ(copy, tone);
}

// The last page's granule position is the stream's claimed length: 2^32 - 256 samples here.
TEST(VorbisFaults, AnEnormousClaimedLengthTakesOnlyTheMemoryOfWhatDecodes) {
  const Bytes tone = ToneFile();
  const engine::LoadResult<engine::PcmData> plain = engine::DecodeVorbis(tone);
  ASSERT_TRUE(plain.Ok()) << plain.Error();

  Bytes claims = tone;
  const auto last = Pages(claims).back();
  const uint64_t granule = 0xFFFFFF00u;
  for (int i = 0; i < 8; ++i)
    claims[last.first + 6 + static_cast<size_t>(i)] = static_cast<uint8_t>(granule >> (8 * i));
  Reseal(claims, last);
  const engine::LoadResult<engine::PcmData> pcm = engine::DecodeVorbis(claims);
  if (pcm.Ok()) {
    // Without its true end position the last packet is played whole: at most one long block more.
    EXPECT_LE(pcm->samples.size(), plain->samples.size() + 2048);
    EXPECT_LE(pcm->samples.capacity(), 2 * pcm->samples.size() + 8192);
  } else {
    EXPECT_NE(pcm.Error().find("Ogg Vorbis:"), std::string::npos) << pcm.Error();
  }
}

// The comment header's vendor length and comment count, near 2^31 or far past the packet's end.
// stb_vorbis allocated what they said, read byte by byte past the end and, once an allocation failed,
// freed a list it never had; the reference decoder checks them against the packet.
TEST(VorbisFaults, CommentLengthsPastThePacketAreRefused) {
  const Bytes tone = ToneFile();
  const auto pages = Pages(tone);
  const size_t comment = pages[1].first + 27 + tone[pages[1].first + 26];  // the packet's first byte
  ASSERT_EQ(std::memcmp(&tone[comment], "\x03vorbis", 7), 0);
  const size_t vendorLength = comment + 7;
  const size_t vendor = tone[vendorLength] | (tone[vendorLength + 1] << 8) | (tone[vendorLength + 2] << 16);
  const size_t commentCount = vendorLength + 4 + vendor;
  struct Case {
    size_t at;
    uint32_t value;
  };
  const Case cases[] = {{vendorLength, 0x7FFFFFFFu}, {vendorLength, 0x7FFFFFF0u},
                        {vendorLength, 0x40000000u}, {vendorLength, 0xFFFFFFFFu},
                        {commentCount, 0x7FFFFFFFu}, {commentCount, 0x40000000u}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << (c.at == vendorLength ? "vendor length " : "comment count ") << c.value);
    Bytes bad = tone;
    for (size_t i = 0; i < 4; ++i) bad[c.at + i] = static_cast<uint8_t>(c.value >> (8 * i));
    Reseal(bad, pages[1]);
    engine::LogCapture log;
    EXPECT_EQ(engine::AudioClip::Decode("comments.ogg", bad), nullptr);
    EXPECT_TRUE(log.Contains("Audio clip 'comments.ogg': Ogg Vorbis:")) << log.Records().size();
  }
}

Bytes Wav(uint32_t rate) {
  Bytes b;
  auto put = [&b](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto tag = [&b](const char* t) { b.insert(b.end(), t, t + 4); };
  tag("RIFF");
  put(0, 4);
  tag("WAVE");
  tag("fmt ");
  put(16, 4);
  put(1, 2);         // PCM
  put(1, 2);         // mono
  put(rate, 4);      // sample rate
  put(rate * 2, 4);  // bytes per second
  put(2, 2);         // block
  put(16, 2);        // bits
  tag("data");
  put(4, 4);
  put(0x7FFF8001u, 4);
  return b;
}

// A rate above 2^31 turned negative on its way to the player; rates no recorder writes are refused.
TEST(WavFaults, SampleRatesPastWhatRecordersWriteAreRefused) {
  struct Case {
    uint32_t rate;
    bool ok;
  };
  for (const Case c : {Case{44100, true}, Case{384000, true}, Case{384001, false}, Case{0x80000000u, false},
                       Case{0xFFFFFFFFu, false}}) {
    SCOPED_TRACE(c.rate);
    const engine::LoadResult<engine::PcmData> pcm = engine::DecodeWav(Wav(c.rate));
    EXPECT_EQ(pcm.Ok(), c.ok) << pcm.Error();
    if (c.ok) {
      if (pcm.Ok()) {
        EXPECT_EQ(pcm->frequency, static_cast<int>(c.rate));
      }
    } else {
      EXPECT_NE(pcm.Error().find("inconsistent format"), std::string::npos) << pcm.Error();
    }
  }
}

}  // namespace
