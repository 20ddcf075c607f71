// The player drives: the real game binary on the race track under a virtual display, fed an input
// script, checked through its telemetry file, its screenshots and the preferences it saved.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/PreferenceStore.h"
#include "support/GameRunner.h"
#include "tools/CarPlot.h"

namespace {

namespace fs = std::filesystem;
using test::GameRun;
using test::Image;
using test::LoadPng;
using test::RunGame;

// The telemetry's numeric columns, read the way `zavrin-sim plot` reads them.
struct Telemetry {
  Zavrin::PlotData data;
  size_t Rows() const { return data.time.size(); }
  const std::vector<float>& Column(const std::string& name) const {
    for (const auto& series : data.series)
      if (series.name == name) return series.values;
    ADD_FAILURE() << "no column " << name;
    return data.time;
  }
  // The value of `column` at the first step at or after `time`.
  double At(const std::string& column, double time) const {
    const std::vector<float>& values = Column(column);
    for (size_t i = 0; i < data.time.size(); ++i)
      if (data.time[i] >= time - 1e-6) return values[i];
    return values.back();
  }
  // Direction of travel in degrees (0 along +z, positive towards +x) over [from, to].
  double Heading(double from, double to) const {
    return std::atan2(At("x", to) - At("x", from), At("z", to) - At("z", from)) * 180.0 / M_PI;
  }
};

bool ReadTelemetry(const std::string& path, Telemetry& out) {
  std::string reason;
  const bool ok =
      Zavrin::ReadPlotCsv(path, {"x", "z", "speed", "steer", "steer_angle", "throttle"}, out.data, reason);
  EXPECT_TRUE(ok) << path << ": " << reason;
  return ok && out.Rows() > 0;
}

// Mean absolute difference (0..1) of two equal-sized pictures over a rectangle given in fractions.
float Difference(const Image& a, const Image& b, float x0, float y0, float x1, float y1) {
  double sum = 0;
  long n = 0;
  for (int y = static_cast<int>(y0 * a.height); y < static_cast<int>(y1 * a.height); ++y)
    for (int x = static_cast<int>(x0 * a.width); x < static_cast<int>(x1 * a.width); ++x)
      for (int c = 0; c < 3; ++c, ++n) {
        const size_t i = (static_cast<size_t>(y) * a.width + x) * 3 + c;
        sum += std::abs(static_cast<int>(a.rgb[i]) - static_cast<int>(b.rgb[i]));
      }
  return n ? static_cast<float>(sum / n / 255.0) : 0.0f;
}

class DriveE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    ZAVRIN_REQUIRE_VIRTUAL_DISPLAY();
    ASSERT_FALSE(test::GameBinary().empty()) << "the zavrin binary was not found (set ZAVRIN_BIN)";
    dir_ = fs::path(::testing::TempDir()) / ("zavrin-drive-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
  }
  void TearDown() override {
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }

  // Plays `script` (frames of 0.02 s: one physics step each) on the race track at 640 x 360, with a
  // screenshot every `every` frames; the game keeps its preferences in this test's own folder.
  GameRun Drive(const std::string& script, int frames, int every) {
    const std::string scriptPath = (dir_ / "script.jsonl").string();
    std::ofstream(scriptPath) << script;
    return RunGame("--scene scenes/RaceTrack.json --width 640 --height 360 --frames " +
                       std::to_string(frames) + " --script '" + scriptPath + "' --telemetry '" +
                       Path("drive.csv") + "' --screenshot '" + Path("shot.png") + "' --screenshot-every " +
                       std::to_string(every),
                   true, "ZAVRIN_DATA_DIR='" + (dir_ / "data").string() + "'");
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  Image Shot(int frame) {
    Image image;
    EXPECT_TRUE(LoadPng(Path("shot-" + std::to_string(frame) + ".png"), image));
    return image;
  }

  fs::path dir_;
};

// Throttle held for 3 s from frame 10.
constexpr const char* kThrottle =
    "{\"frame\": 1, \"dt\": 0.02}\n"
    "{\"frame\": 10, \"keyDown\": [\"UpArrow\"]}\n"
    "{\"frame\": 160, \"keyUp\": [\"UpArrow\"]}\n"
    "{\"frame\": 170, \"end\": true}\n";

TEST_F(DriveE2e, HeldThrottleSpeedsTheCarUpWhileTheCameraKeepsItFramed) {
  const GameRun run = Drive(kThrottle, 170, 40);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("Player for Hatchback is initialized"), std::string::npos) << run.output;
  Telemetry t;
  ASSERT_TRUE(ReadTelemetry(Path("drive.csv"), t));
  EXPECT_EQ(t.Rows(), 170u);
  // The hatchback takes about 12.6 s to 100 km/h: after 1, 2 and 3 s of throttle it is still gaining.
  const double v1 = t.At("speed", 1.2), v2 = t.At("speed", 2.2), v3 = t.At("speed", 3.2);
  EXPECT_GT(v1, 3);
  EXPECT_GT(v2, v1 + 5);
  EXPECT_GT(v3, v2 + 5);
  EXPECT_GT(v3, 20) << "km/h after 3 s";
  EXPECT_LT(v3, 60);
  EXPECT_GT(t.At("z", 3.2) - t.At("z", 0.1), 0) << "it drove forwards";

  // The car stays in the lower middle of the picture while the world around it moves by: in every
  // shot the middle is the car's blue, not the grey of the road beside it.
  const Image first = Shot(40), last = Shot(160);
  ASSERT_GT(first.width, 0);  // the window's size, or less at a quality level that scales the frame
  for (int frame : {40, 80, 120, 160}) {
    const Image shot = Shot(frame);
    const float w = static_cast<float>(shot.width), h = static_cast<float>(shot.height);
    const auto car = shot.Mean(static_cast<int>(0.46f * w), static_cast<int>(0.60f * h),
                               static_cast<int>(0.54f * w), static_cast<int>(0.70f * h));
    const auto road = shot.Mean(static_cast<int>(0.30f * w), static_cast<int>(0.90f * h),
                                static_cast<int>(0.38f * w), static_cast<int>(0.98f * h));
    EXPECT_GT(car[2] - car[0], 0.2f) << "frame " << frame << ": the car is not in the middle";
    EXPECT_LT(road[2] - road[0], 0.1f) << "frame " << frame << ": the road is not grey";
  }
  EXPECT_GT(Difference(first, last, 0.0f, 0.4f, 1.0f, 1.0f), 0.02f) << "the scene did not move";
}

TEST_F(DriveE2e, SteeringRightTurnsTheCarRight) {
  const GameRun run = Drive(
      "{\"frame\": 1, \"dt\": 0.02}\n"
      "{\"frame\": 10, \"keyDown\": [\"UpArrow\"]}\n"
      "{\"frame\": 110, \"keyDown\": [\"UpArrow\", \"RightArrow\"]}\n"
      "{\"frame\": 180, \"end\": true}\n",
      180, 90);
  ASSERT_EQ(run.status, 0) << run.output;
  Telemetry t;
  ASSERT_TRUE(ReadTelemetry(Path("drive.csv"), t));
  EXPECT_GT(t.At("steer", 3.0), 0.9) << "the input reached full right lock";
  const double before = t.Heading(1.6, 2.1), after = t.Heading(3.1, 3.6);
  EXPECT_GT(after - before, 10) << "degrees turned to the right";
  EXPECT_GT(t.At("steer_angle", 3.0), 5) << "the front wheels turned right";
}

TEST_F(DriveE2e, TheChangeViewKeySwitchesTheCameraAndStoresTheChoice) {
  const GameRun run = Drive(
      "{\"frame\": 1, \"dt\": 0.02}\n"
      "{\"frame\": 60, \"keyDown\": [\"C\"]}\n"
      "{\"frame\": 62, \"keyUp\": [\"C\"]}\n"
      "{\"frame\": 110, \"end\": true}\n",
      110, 50);
  ASSERT_EQ(run.status, 0) << run.output;
  // Parked: only the view changes between frame 50 (chase) and frame 100 (far chase).
  EXPECT_GT(Difference(Shot(50), Shot(100), 0, 0, 1, 1), 0.03f) << "the view did not change";
  engine::PreferenceStore saved((dir_ / "data" / "prefs.json").string());
  EXPECT_EQ(saved.GetInt("CameraIndex0", -1), 1);
}

// The player's car stands on its hand brake on pole while the seven racers set off from the grid
// behind it: at first the view ahead holds only the empty road and the parked line-up; five seconds
// later the field is out in front, in the band of road below the horizon.
TEST_F(DriveE2e, HeldOnPoleTheFieldPullsAwayAhead) {
  const GameRun run = Drive(
      "{\"frame\": 1, \"dt\": 0.02, \"keyDown\": [\"Space\"]}\n"
      "{\"frame\": 260, \"end\": true}\n",
      260, 10);
  ASSERT_EQ(run.status, 0) << run.output;
  Telemetry t;
  ASSERT_TRUE(ReadTelemetry(Path("drive.csv"), t));
  EXPECT_LT(std::abs(t.At("z", 2.0) - t.At("z", 0.2)), 0.2) << "the player's car stands";
  EXPECT_LT(t.At("speed", 2.0), 1);
  // Before the field comes past, the view stays as it was; by the end it is full of racers ahead.
  const float still = Difference(Shot(30), Shot(60), 0.0f, 0.36f, 1.0f, 0.52f);
  const float pulledAway = Difference(Shot(60), Shot(250), 0.0f, 0.36f, 1.0f, 0.52f);
  EXPECT_LT(still, 0.01f) << "the view ahead moved while everyone stood";
  EXPECT_GT(pulledAway, 4 * still + 0.01f) << "no field ahead after five seconds";
}

// Share (0..1) of the pixels in a rectangle (fractions of the picture) that are the supercar's yellow.
float YellowShare(const Image& shot, float x0, float y0, float x1, float y1) {
  long yellow = 0, n = 0;
  for (int y = static_cast<int>(y0 * shot.height); y < static_cast<int>(y1 * shot.height); ++y)
    for (int x = static_cast<int>(x0 * shot.width); x < static_cast<int>(x1 * shot.width); ++x, ++n) {
      const uint8_t* p = &shot.rgb[(static_cast<size_t>(y) * shot.width + x) * 3];
      if (p[0] > 130 && p[1] > 110 && p[2] < 90 && p[0] - p[2] > 90) ++yellow;
    }
  return n ? static_cast<float>(yellow) / static_cast<float>(n) : 0.0f;
}

TEST_F(DriveE2e, TheDriverViewLooksOutOverTheDashboard) {
  // N eight times: the last parked car, the supercar, with the lowest roof of the lineup; C twice: the
  // driver's view. Then two seconds for the camera to settle in the seat.
  std::string script = "{\"frame\": 1, \"dt\": 0.02}\n";
  int frame = 10;
  for (int i = 0; i < 8; ++i, frame += 6)
    script += "{\"frame\": " + std::to_string(frame) +
              ", \"keyDown\": [\"N\"]}\n{\"frame\": " + std::to_string(frame + 2) + ", \"keyUp\": [\"N\"]}\n";
  for (int i = 0; i < 2; ++i, frame += 6)
    script += "{\"frame\": " + std::to_string(frame) +
              ", \"keyDown\": [\"C\"]}\n{\"frame\": " + std::to_string(frame + 2) + ", \"keyUp\": [\"C\"]}\n";
  script += "{\"frame\": 200, \"end\": true}\n";
  const GameRun run = Drive(script, 200, 190);
  ASSERT_EQ(run.status, 0) << run.output;
  ASSERT_NE(run.output.find("Player for Parked Supercar is initialized"), std::string::npos) << run.output;
  engine::PreferenceStore saved((dir_ / "data" / "prefs.json").string());
  ASSERT_EQ(saved.GetInt("CameraIndex0", -1), 2) << "the driver's view is the third";
  const Image shot = Shot(190);
  ASSERT_GT(shot.width, 0);
  // The middle of the picture and the band under it look past the car, not at its own paint; the
  // bonnet may show at the bottom edge.
  EXPECT_LT(YellowShare(shot, 0.3f, 0.4f, 0.7f, 0.65f), 0.05f) << "body paint in front of the eye";
  EXPECT_LT(YellowShare(shot, 0, 0, 1, 0.5f), 0.01f) << "body paint in the upper half";
}

TEST_F(DriveE2e, AGamepadStickDrivesLikeTheKeys) {
  const GameRun run = Drive(
      "{\"frame\": 1, \"dt\": 0.02, \"gamepads\": [\"Xbox Controller\"]}\n"
      "{\"frame\": 10, \"axes\": {\"LeftY\": 1}}\n"
      "{\"frame\": 110, \"axes\": {\"LeftY\": 1, \"LeftX\": 1}}\n"
      "{\"frame\": 160, \"axes\": {\"LeftY\": 0, \"LeftX\": 0}}\n"
      "{\"frame\": 170, \"end\": true}\n",
      170, 85);
  ASSERT_EQ(run.status, 0) << run.output;
  Telemetry t;
  ASSERT_TRUE(ReadTelemetry(Path("drive.csv"), t));
  EXPECT_GT(t.At("throttle", 1.0), 0.95);
  EXPECT_GT(t.At("speed", 3.2), 20) << "km/h after 3 s on the stick";
  EXPECT_GT(t.Heading(3.0, 3.3) - t.Heading(1.6, 2.1), 5) << "the stick steered right";
}

}  // namespace
