// Keeping the best lap of a track and car: the first lap is kept, a slower one leaves the kept lap
// as it was, a faster one replaces it, and a best lap that does not read (damaged, another format
// version, another car) is reported and replaced, never a reason to keep nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "game/BestLaps.h"

namespace {

namespace fs = std::filesystem;
using Zavrin::BestLapResult;
using Zavrin::ReplayFile;

const std::string kTrack = "scenes/RaceTrack.json";
const std::string kCar = "templates/cars/Hatchback.json";

ReplayFile Lap(float time, const std::string& car = kCar) {
  ReplayFile r;
  r.track = kTrack;
  r.car = car;
  r.seed = 3;
  r.lapTime = time;
  r.input = "{\"frame\": 2, \"end\": true}\n";
  for (int i = 0; i < 10; ++i)
    r.poses.push_back({{static_cast<float>(i) * time, 0, 0}, engine::Quaternion::Identity()});
  return r;
}

TEST(BestLaps, OneFilePerTrackAndCarInTheDataFolder) {
  EXPECT_EQ(Zavrin::BestLapPath("/data", kTrack, kCar), "/data/laps/RaceTrack-Hatchback.json");
  EXPECT_NE(Zavrin::BestLapPath("/data", kTrack, kCar),
            Zavrin::BestLapPath("/data", kTrack, "templates/cars/Van.json"));
  EXPECT_NE(Zavrin::BestLapPath("/data", kTrack, kCar),
            Zavrin::BestLapPath("/data", "scenes/DriftArena.json", kCar));
}

TEST(BestLaps, OnlyAFasterLapReplacesTheKeptOne) {
  const fs::path folder = fs::path(::testing::TempDir()) / ("zavrin-bestlaps-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  const std::string path = Zavrin::BestLapPath(folder.string(), kTrack, kCar);
  struct Case {
    const char* what;
    const char* before;  // the file's text first; null: whatever the previous row left
    float lapTime;
    BestLapResult result;
    float keptAfter;
    bool reported;  // an error in the log about the old file
  };
  const Case cases[] = {
      {"the first lap, no folder yet", nullptr, 92.5f, BestLapResult::Kept, 92.5f, false},
      {"slower", nullptr, 95.0f, BestLapResult::Slower, 92.5f, false},
      {"as fast is not faster", nullptr, 92.5f, BestLapResult::Slower, 92.5f, false},
      {"faster", nullptr, 90.25f, BestLapResult::Kept, 90.25f, false},
      {"the kept one cut short", "{\"format\": 1, \"track\": \"sc", 99.0f, BestLapResult::Kept, 99.0f, true},
      {"the kept one of an older format", "{\"format\": 0, \"lapTime\": 1}", 98.0f, BestLapResult::Kept,
       98.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.before) std::ofstream(path, std::ios::trunc) << c.before;
    engine::LogCapture log;
    std::string message;
    EXPECT_EQ(Zavrin::KeepBestLap(path, Lap(c.lapTime), message), c.result) << message;
    EXPECT_EQ(message.rfind(path + ": ", 0), 0u) << message;
    EXPECT_EQ(log.ErrorCount(), c.reported ? 1 : 0);
    if (c.reported) {
      EXPECT_TRUE(log.Contains("; it is replaced"));
    }
    ReplayFile kept;
    std::string error;
    ASSERT_TRUE(Zavrin::ReadReplay(path, kTrack, kCar, kept, error)) << error;
    EXPECT_EQ(kept.lapTime, c.keptAfter);
    EXPECT_EQ(kept.poses.size(), 10u);
    EXPECT_FALSE(fs::exists(path + ".tmp")) << "the file written beside is renamed over the old one";
  }
  // Another car's lap in this car's file (copied by hand): refused, reported, replaced.
  std::string error;
  ASSERT_TRUE(Zavrin::WriteReplay(path, Lap(50.0f, "templates/cars/Van.json"), error)) << error;
  engine::LogCapture log;
  std::string message;
  EXPECT_EQ(Zavrin::KeepBestLap(path, Lap(97.0f), message), BestLapResult::Kept);
  EXPECT_TRUE(log.Contains("not of templates/cars/Hatchback.json")) << message;
  fs::remove_all(folder);
}

}  // namespace
