// The track generator's rules and output: circuit geometry, the speed and overtaking rule, and
// byte-for-byte repeatable files that match the ones checked in under assets/.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "trackgen/CenterLine.h"
#include "trackgen/DrivingRules.h"
#include "trackgen/RaceTrack.h"
#include "trackgen/TrackSet.h"
#include "trackgen/TrackWriter.h"

namespace {

namespace fs = std::filesystem;
using trackgen::CenterLine;
using trackgen::DrivingRules;
using trackgen::RaceTrack;

TEST(TrackCenterLine, CircleThroughSixteenPointsHasItsRadiusAndLength) {
  // Sixteen points on a circle of radius 100: the spline stays within a few centimetres of it.
  std::vector<std::pair<double, double>> points;
  for (int k = 0; k < 16; ++k) {
    const double a = 2 * 3.14159265358979323846 * k / 16;
    points.push_back({100 * std::sin(a), 100 * std::cos(a)});  // clockwise seen from above
  }
  const CenterLine line(points, 2.0);
  EXPECT_NEAR(line.Length(), 2 * 3.14159265 * 100, 3.0);
  for (const auto& s : line.Samples()) {
    EXPECT_NEAR(std::hypot(s.x, s.z), 100.0, 0.06);
    // The uniform spline bends up to ~11 % harder at its control points than the circle.
    EXPECT_NEAR(s.curvature, 0.01, 0.0013) << "right-hand turns are positive";
    EXPECT_NEAR(std::hypot(s.dx, s.dz), 1.0, 1e-9);
  }
  EXPECT_NEAR(line.DistanceTo(0, 0), 100.0, 0.06);
  EXPECT_NEAR(line.DistanceTo(0, 130), 30.0, 0.06);
}

TEST(TrackDrivingRules, CornerSpeedAndOvertakingRoomFollowTheDocumentedRule) {
  struct Case {
    double radius, width, speed, room;
  };
  const std::vector<Case> cases = {
      {100, 12, 30.0, 0.94737},   // sqrt(9 * 100); room 4.5 * (100 - 60) / 190
      {25, 12, 15.0, 0.0},        // hairpin: no overtaking
      {250, 12, 47.434, 4.5},     // sqrt(2250); straight enough for the full 6 - 1.5 m
      {-250, 14, 47.434, 5.5},    // left turns alike; a 14 m road leaves 5.5 m
      {1000, 12, 75.0, 4.5},      // capped at 75 m/s
      {INFINITY, 10, 75.0, 3.5},  // a straight
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radius);
    EXPECT_NEAR(DrivingRules::CornerSpeed(c.radius), c.speed, 1e-3);
    EXPECT_NEAR(DrivingRules::OvertakeRoom(c.radius, c.width), c.room, 1e-3);
  }
}

TEST(TrackDrivingRules, DriversCanBrakeFromEveryLimitToTheNext) {
  const CenterLine line = RaceTrack::Line();
  const auto values = DrivingRules::Evaluate(line, RaceTrack::kRoadWidth, true);
  const double step = line.Length() / static_cast<double>(line.Samples().size());
  float lowest = 1e9f, highest = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    const double next = values[(i + 1) % values.size()].speedLimit;
    // 0.1 m/s of rounding in the written limits.
    EXPECT_LE(values[i].speedLimit, std::sqrt(next * next + 2 * DrivingRules::kBrakeAccel * step) + 0.1) << i;
    lowest = std::min(lowest, values[i].speedLimit);
    highest = std::max(highest, values[i].speedLimit);
  }
  EXPECT_LT(lowest, 25.0f) << "a slow corner";
  EXPECT_FLOAT_EQ(highest, 75.0f) << "a straight long enough to reach the cap";
}

TEST(TrackRaceCircuit, LengthCornersAndSeparation) {
  const CenterLine line = RaceTrack::Line();
  EXPECT_GE(line.Length(), 2000.0);
  EXPECT_LE(line.Length(), 3000.0);
  EXPECT_GE(RaceTrack::kRoadWidth, 10.0);
  EXPECT_LE(RaceTrack::kRoadWidth, 14.0);
  // The inner barrier stands 22.5 m off the centre: a tighter corner would fold it.
  const double barrier = RaceTrack::kRoadWidth / 2 + RaceTrack::kRunoffWidth + 0.5;
  EXPECT_GT(line.MinRadius(), barrier + 5);
  EXPECT_LT(line.MinRadius(), 60.0) << "at least one slow corner";
  // Parts of the circuit more than 200 m apart along it never come so close that their run-off
  // and barriers overlap.
  const auto& s = line.Samples();
  double closest = 1e9;
  for (size_t i = 0; i < s.size(); i += 2) {
    for (size_t j = i + 1; j < s.size(); j += 2) {
      const double along =
          std::min(s[j].distance - s[i].distance, line.Length() - (s[j].distance - s[i].distance));
      if (along > 200) closest = std::min(closest, std::hypot(s[i].x - s[j].x, s[i].z - s[j].z));
    }
  }
  EXPECT_GT(closest, 2 * barrier + 4);
}

std::map<std::string, std::string> ReadTree(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    files[fs::relative(e.path(), root).generic_string()] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

TEST(TrackOutput, TwoRunsWriteTheSameBytesAsTheCheckedInAssets) {
  const fs::path base = fs::temp_directory_path() / ("zavrin-trackgen-" + std::to_string(::getpid()));
  for (const char* run : {"a", "b"}) {
    const trackgen::TrackWriter writer((base / run).string());
    for (const auto& track : trackgen::TrackSet::All()) {
      std::string error;
      ASSERT_TRUE(writer.Write(track, error)) << error;
    }
  }
  const auto a = ReadTree(base / "a"), b = ReadTree(base / "b");
  fs::remove_all(base);
  ASSERT_EQ(a.size(), 4u + 2 * 17u) << "4 scenes, 17 meshes with their buffers";
  EXPECT_TRUE(a == b);
  size_t bytes = 0;
  const fs::path assets = fs::path(ZAVRIN_SOURCE_DIR) / "assets";
  for (const auto& [path, content] : a) {
    bytes += content.size();
    std::ifstream in(assets / path, std::ios::binary);
    const std::string checkedIn((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(checkedIn == content) << path << " is stale: run zavrin-trackgen assets";
  }
  EXPECT_LT(bytes, 4u * 3u * 1024u * 1024u) << "no more than 3 MB a track";
}

}  // namespace
