// The shipped sounds as the game reads them: the clip list and formats, mastering (no clipping, no DC,
// silent edges), seamless loops, engine loops on their firing frequency, determinism and size.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "SoundTestLibrary.h"

namespace {

namespace fs = std::filesystem;
using soundgen::SoundClip;

struct Expected {
  std::string name;
  bool loop;
  double seconds;
  int rate;
};

// Every clip the vehicle and car sound components are given, hand-listed.
std::vector<Expected> ExpectedClips() {
  std::vector<Expected> rows;
  // family, length of its start clip (cranking time + 1.3 s)
  const std::vector<std::pair<std::string, double>> engines = {
      {"petrol4", 2.0}, {"turbo4", 2.0}, {"diesel4", 2.3}, {"v6", 2.0},
      {"v8", 2.1},      {"v10", 2.0},    {"twin", 1.8}};
  for (const auto& [family, start] : engines) {
    for (const char* band : {"_low", "_mid", "_high"})
      rows.push_back({"engine/" + family + band, true, 2.0, 22050});
    rows.push_back({"engine/" + family + "_start", false, start, 22050});
    rows.push_back({"engine/" + family + "_stop", false, 1.6, 22050});
  }
  const std::vector<Expected> others = {
      {"turbo/whistle", true, 2.0, 22050},       {"turbo/blowoff", false, 0.9, 22050},
      {"boost/loop", true, 2.0, 22050},          {"wind/loop", true, 4.0, 22050},
      {"tyres/roll_asphalt", true, 2.0, 22050},  {"tyres/roll_gravel", true, 2.0, 22050},
      {"tyres/slide_gravel", true, 2.0, 22050},  {"tyres/roll_sand", true, 2.0, 22050},
      {"tyres/slide_sand", true, 2.0, 22050},    {"tyres/roll_dirt", true, 2.0, 22050},
      {"tyres/slide_dirt", true, 2.0, 22050},    {"tyres/squeal", true, 2.0, 22050},
      {"collision/soft_1", false, 0.4, 22050},   {"collision/soft_2", false, 0.4, 22050},
      {"collision/soft_3", false, 0.4, 22050},   {"collision/medium_1", false, 0.7, 22050},
      {"collision/medium_2", false, 0.7, 22050}, {"collision/medium_3", false, 0.7, 22050},
      {"collision/hard_1", false, 1.1, 22050},   {"collision/hard_2", false, 1.1, 22050},
      {"collision/hard_3", false, 1.1, 22050},   {"scrape/light", true, 2.0, 22050},
      {"scrape/heavy", true, 2.0, 22050},        {"glass/easy", false, 0.7, 44100},
      {"glass/medium", false, 1.0, 44100},       {"glass/hard", false, 1.5, 44100},
      {"suspension/low", false, 0.35, 22050},    {"suspension/medium", false, 0.45, 22050},
      {"suspension/high", false, 0.6, 22050},    {"backfire/pop_1", false, 0.4, 22050},
      {"backfire/pop_2", false, 0.4, 22050},     {"backfire/pop_3", false, 0.4, 22050},
      {"ui/click", false, 0.05, 44100},
  };
  rows.insert(rows.end(), others.begin(), others.end());
  return rows;
}

TEST(SoundLibrary, EveryClipDecodesAsMonoPcmOfItsLength) {
  const auto& clips = soundtest::Library();
  const auto& decoded = soundtest::Decoded();
  std::map<std::string, size_t> byName;
  for (size_t i = 0; i < clips.size(); ++i)
    EXPECT_TRUE(byName.emplace(clips[i].name, i).second) << clips[i].name;

  const std::vector<Expected> expected = ExpectedClips();
  EXPECT_EQ(clips.size(), expected.size());
  size_t bytes = 0;
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.name);
    const auto it = byName.find(e.name);
    ASSERT_NE(it, byName.end());
    const engine::AudioClip* clip = decoded[it->second].get();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Channels(), 1);
    EXPECT_EQ(clip->Frequency(), e.rate);
    EXPECT_NEAR(clip->Samples(), e.seconds * e.rate, 1.0);
    EXPECT_EQ(clips[it->second].loop, e.loop);
    bytes += 44 + clip->Data().size() * 2;
  }
  EXPECT_LT(bytes, 12000000u);  // all sounds together under 12 MB
}

TEST(SoundLibrary, ClipsPeakAtMinusOneDbWithoutClippingOrDc) {
  const auto& clips = soundtest::Library();
  const auto& decoded = soundtest::Decoded();
  for (size_t i = 0; i < clips.size(); ++i) {
    SCOPED_TRACE(clips[i].name);
    ASSERT_NE(decoded[i], nullptr);
    const std::vector<int16_t>& d = decoded[i]->Data();
    int peak = 0;
    double sum = 0;
    for (const int16_t s : d) {
      peak = std::max(peak, std::abs(static_cast<int>(s)));
      sum += s;
    }
    // -1 dBFS is 0.891 of full scale (29205); nothing reaches the rails.
    EXPECT_NEAR(peak, 29205, 300);
    EXPECT_LT(std::fabs(sum / static_cast<double>(d.size())), 0.001 * 32767);
    if (!clips[i].loop) {
      // One-shots start and end in silence, so triggering them never clicks.
      EXPECT_LT(std::abs(d.front()), 100);
      EXPECT_LT(std::abs(d.back()), 100);
    }
  }
}

// The step from the last sample to the first, and the change of slope across that join, compared with
// the same quantities just around it inside the clip (the last and first 256 samples): a join that
// belongs to the signal stays within 1.5 times their largest value, a click or a cut through low
// noise does not.
::testing::AssertionResult JoinsSmoothly(const std::vector<float>& x) {
  const long n = static_cast<long>(x.size());
  auto at = [&](long i) { return static_cast<double>(x[static_cast<size_t>(((i % n) + n) % n)]); };
  double steps = 0, bends = 0;
  for (long i = -256; i < 256; ++i) {
    if (i == 0 || i == 1) continue;  // the samples whose step or bend spans the join
    steps = std::max(steps, std::fabs(at(i) - at(i - 1)));
    bends = std::max(bends, std::fabs(at(i) - 2 * at(i - 1) + at(i - 2)));
  }
  const double step = std::fabs(at(0) - at(-1));
  const double bend = std::max(std::fabs(at(0) - 2 * at(-1) + at(-2)), std::fabs(at(1) - 2 * at(0) + at(-1)));
  if (step <= 1.5 * steps && bend <= 1.5 * bends) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "join step " << step << " (nearby at most " << steps << "), bend "
                                       << bend << " (nearby at most " << bends << ")";
}

TEST(SoundLibrary, LoopsJoinEndToStartWithoutAClick) {
  // The check itself: a sine that ends a quarter period past a whole cycle is caught.
  std::vector<float> broken(22050);
  for (size_t i = 0; i < broken.size(); ++i)
    broken[i] = static_cast<float>(std::sin(2 * M_PI * 100.25 * i / 22050));
  EXPECT_FALSE(JoinsSmoothly(broken));

  const auto& clips = soundtest::Library();
  const auto& decoded = soundtest::Decoded();
  int loops = 0;
  for (size_t i = 0; i < clips.size(); ++i) {
    if (!clips[i].loop) continue;
    ++loops;
    EXPECT_TRUE(JoinsSmoothly(soundtest::Samples(*decoded[i]))) << clips[i].name;
  }
  EXPECT_EQ(loops, 34);  // 21 engine loops, whistle, boost, wind, 7 tyre loops, squeal, 2 scrapes
}

// Goertzel: the level of one frequency in `x`.
double Level(const std::vector<float>& x, int rate, double hz) {
  const double w = 2 * M_PI * hz / rate, c = 2 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (const float v : x) {
    const double s = v + c * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  return std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - c * s1 * s2)) / static_cast<double>(x.size());
}

TEST(SoundLibrary, EngineLoopsSoundTheirFiringFrequency) {
  struct Row {
    const char* family;
    int cylinders;
    double base;  // the rpm every loop plays the engine at
  };
  const std::vector<Row> rows = {
      {"petrol4", 4, 2400},  // inline four: two firings a turn
      {"turbo4", 4, 2400},   //
      {"diesel4", 4, 1800},  //
      {"v6", 6, 2460},       // three a turn
      {"v8", 8, 2160},       // four a turn, with the burble below
      {"v10", 10, 3000},     // five a turn
      {"twin", 2, 3600},     // one a turn
  };
  const nlohmann::json index = nlohmann::json::parse(soundgen::SoundLibrary::Index(soundtest::Library()));
  std::map<std::string, nlohmann::json> entries;
  for (const auto& e : index["clips"]) entries[e["name"].get<std::string>()] = e;
  const auto& clips = soundtest::Library();
  const auto& decoded = soundtest::Decoded();

  for (const Row& row : rows) {
    for (const char* band : {"low", "mid", "high"}) {
      const std::string name = std::string("engine/") + row.family + "_" + band;
      SCOPED_TRACE(name);
      ASSERT_TRUE(entries.count(name));
      const nlohmann::json& e = entries[name];
      ASSERT_TRUE(e.contains("baseRpm"));
      EXPECT_EQ(e["cylinders"].get<int>(), row.cylinders);
      const double rpm = e["baseRpm"].get<double>();
      EXPECT_EQ(rpm, row.base);
      const double firing = rpm / 60.0 * row.cylinders / 2.0;

      const size_t at = static_cast<size_t>(
          std::find_if(clips.begin(), clips.end(), [&](const SoundClip& c) { return c.name == name; }) -
          clips.begin());
      ASSERT_LT(at, clips.size());
      const std::vector<float> x = soundtest::Samples(*decoded[at]);
      const int rate = decoded[at]->Frequency();
      // The strongest component from 15 Hz up to 1.5 times the firing frequency sits on it: nothing an
      // octave below (a wrong cylinder count) or between (a wrong rpm) wins.
      double bestHz = 0, best = -1;
      for (double hz = 15; hz <= 1.5 * firing; hz += 0.5) {
        const double level = Level(x, rate, hz);
        if (level > best) best = level, bestHz = hz;
      }
      EXPECT_NEAR(bestHz, firing, 1.0);
    }
  }
}

TEST(SoundLibrary, IndexListsEveryFileAndParsesAsData) {
  const auto& clips = soundtest::Library();
  const nlohmann::json index = nlohmann::json::parse(soundgen::SoundLibrary::Index(clips));
  // The content checker treats top-level "objects", "root" or "type" as scenes, templates or assets.
  EXPECT_FALSE(index.contains("objects") || index.contains("root") || index.contains("type"));
  ASSERT_EQ(index["clips"].size(), clips.size());
  for (size_t i = 0; i < clips.size(); ++i) {
    const auto& e = index["clips"][i];
    EXPECT_EQ(e["file"], "sounds/" + clips[i].name + ".wav");
    EXPECT_EQ(e["samples"].get<size_t>(), clips[i].samples.size());
    EXPECT_EQ(e["loop"].get<bool>(), clips[i].loop);
  }
  ASSERT_EQ(index["engines"].size(), 7u);
  EXPECT_EQ(index["engines"][4]["family"], "v8");
  EXPECT_EQ(index["engines"][4]["vehicles"][0], "muscle car");
  EXPECT_EQ(index["engines"][4]["low"], "engine/v8_low");
}

std::map<std::string, std::string> ReadTree(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& f : fs::recursive_directory_iterator(root)) {
    if (!f.is_regular_file()) continue;
    std::ifstream in(f.path(), std::ios::binary);
    files[fs::relative(f.path(), root).generic_string()] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

TEST(SoundLibrary, TwoRunsWriteTheSameBytes) {
  const fs::path a = fs::temp_directory_path() / ("zavrin-sounds-a-" + std::to_string(getpid()));
  const fs::path b = fs::temp_directory_path() / ("zavrin-sounds-b-" + std::to_string(getpid()));
  fs::remove_all(a);
  fs::remove_all(b);
  ASSERT_TRUE(soundgen::SoundLibrary::Write(a.string(), soundtest::Library()));
  ASSERT_TRUE(soundgen::SoundLibrary::Write(b.string(), soundgen::SoundLibrary::Build()));
  const auto first = ReadTree(a), second = ReadTree(b);
  EXPECT_EQ(first.size(), soundtest::Library().size() + 1);  // the clips and sounds/sounds.json
  EXPECT_TRUE(first.count("sounds/sounds.json"));
  for (const auto& [name, bytes] : first) {
    ASSERT_TRUE(second.count(name)) << name;
    EXPECT_TRUE(bytes == second.at(name)) << name << " differs between runs";
  }
  fs::remove_all(a);
  fs::remove_all(b);
}

}  // namespace
