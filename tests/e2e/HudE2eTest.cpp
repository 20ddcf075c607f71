// The dashboard and the touch controls in the real game binary under a virtual display: a full
// throttle run read off the dashboard in the screenshots, and a phone session (--mobile) driven by
// fingers alone: the touch throttle, the on-screen wheel, then tilt.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/GameRunner.h"
#include "tools/CarPlot.h"

namespace {

namespace fs = std::filesystem;
using test::GameRun;
using test::Image;
using test::RunGame;

// The window the runs use, and where the dashboard's readouts fall in it. The HUD canvas (reference
// 1280 x 720) scales by 0.5 at 640 x 360; the dashboard hangs from the bottom right corner, 16 units
// in and 12 up, drawn at 0.62 of its size about that corner. Boxes are left, top, right, bottom in
// pixels, rows from the top, given by their centre's offset from the dashboard's centre (which is
// 235 units left of and 130 above its corner) and their half sizes: the speed readout and the inside
// of the gear ring.
constexpr int kWidth = 640, kHeight = 360;
constexpr float kHudScale = 0.5f, kDashScale = 0.62f;
constexpr std::array<float, 4> HudBox(float x, float y, float halfW, float halfH) {
  const float fromRight = (16 + kDashScale * (235 - x)) * kHudScale;
  const float fromBottom = (12 + kDashScale * (130 + y)) * kHudScale;
  const float w = halfW * kDashScale * kHudScale, h = halfH * kDashScale * kHudScale;
  return {kWidth - fromRight - w, kHeight - fromBottom - h, kWidth - fromRight + w, kHeight - fromBottom + h};
}
// The tachometer sits 105 right of the dashboard's centre, the speed 64 below the tachometer's.
constexpr std::array<float, 4> kSpeed = HudBox(105, -64, 80, 26);
constexpr std::array<float, 4> kGear = HudBox(105, 0, 12, 12);
// The touch canvas has no floor: 0.5 at 640 x 360. Window pixels from the bottom left for the script.
constexpr float kTouchScale = 0.5f;

// The white text of a box: which pixels are bright. Everything behind the readouts is a dark,
// mostly opaque panel, so the scene moving behind it does not reach this threshold.
std::vector<bool> Glyphs(const Image& image, const std::array<float, 4>& box) {
  std::vector<bool> bright;
  // The picture may be smaller than the window (a quality level's resolution scale).
  const float sx = static_cast<float>(image.width) / kWidth, sy = static_cast<float>(image.height) / kHeight;
  const int x0 = static_cast<int>(box[0] * sx), x1 = static_cast<int>(box[2] * sx);
  const int y0 = static_cast<int>(box[1] * sy), y1 = static_cast<int>(box[3] * sy);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint8_t* p = &image.rgb[(static_cast<size_t>(y) * image.width + x) * 3];
      bright.push_back(p[0] > 200 && p[1] > 200 && p[2] > 200);
    }
  return bright;
}

// Fraction of the box whose brightness differs between two pictures.
float Changed(const std::vector<bool>& a, const std::vector<bool>& b) {
  if (a.size() != b.size() || a.empty()) return 1;
  size_t n = 0;
  for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return static_cast<float>(n) / static_cast<float>(a.size());
}

float Lit(const std::vector<bool>& a) {
  size_t n = 0;
  for (bool b : a) n += b;
  return a.empty() ? 0 : static_cast<float>(n) / static_cast<float>(a.size());
}

class HudE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    ZAVRIN_REQUIRE_VIRTUAL_DISPLAY();
    ASSERT_FALSE(test::GameBinary().empty()) << "the zavrin binary was not found (set ZAVRIN_BIN)";
    dir_ = fs::path(::testing::TempDir()) / ("zavrin-hud-e2e-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }

  GameRun Play(const std::string& script, int frames, int every, const std::string& extra = "") {
    const std::string scriptPath = Path("script.jsonl");
    std::ofstream(scriptPath) << script;
    return RunGame("--scene scenes/RaceTrack.json --quality Low --width " + std::to_string(kWidth) +
                       " --height " + std::to_string(kHeight) + " --frames " + std::to_string(frames) +
                       " --script '" + scriptPath + "' --telemetry '" + Path("drive.csv") +
                       "' --screenshot '" + Path("shot.png") + "' --screenshot-every " +
                       std::to_string(every) + " " + extra,
                   true, "ZAVRIN_DATA_DIR='" + (dir_ / "data").string() + "'");
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  Image Shot(int frame) {
    Image image;
    EXPECT_TRUE(test::LoadPng(Path("shot-" + std::to_string(frame) + ".png"), image));
    return image;
  }
  // The telemetry column `name` at the first step at or after `time`.
  double At(const Zavrin::PlotData& data, const std::string& name, double time) {
    for (const auto& series : data.series)
      if (series.name == name)
        for (size_t i = 0; i < data.time.size(); ++i)
          if (data.time[i] >= time - 1e-6) return series.values[i];
    ADD_FAILURE() << "no " << name << " at " << time;
    return 0;
  }

  fs::path dir_;
};

// Standing for a second, then full throttle: the speed readout stays put while the car stands and
// changes from shot to shot once it drives; the gear in the ring changes as the box shifts up.
TEST_F(HudE2e, FullThrottleRunShowsTheSpeedAndGearChanging) {
  const GameRun run = Play(
      "{\"frame\": 1, \"dt\": 0.02}\n{\"frame\": 60, \"keyDown\": [\"UpArrow\"]}\n{\"frame\": 500, \"end\": "
      "true}\n",
      500, 20);
  ASSERT_EQ(run.status, 0) << run.output;
  Zavrin::PlotData data;
  std::string reason;
  ASSERT_TRUE(Zavrin::ReadPlotCsv(Path("drive.csv"), {"speed", "gear"}, data, reason)) << reason;

  const auto standingA = Glyphs(Shot(20), kSpeed), standingB = Glyphs(Shot(40), kSpeed);
  EXPECT_GT(Lit(standingA), 0.02f) << "no readout drawn";
  EXPECT_LT(Changed(standingA, standingB), 0.01f) << "the readout changed while the car stood";

  int speedChanges = 0;
  std::vector<std::vector<bool>> gears;
  for (int frame = 100; frame + 20 <= 420; frame += 40) {
    if (Changed(Glyphs(Shot(frame), kSpeed), Glyphs(Shot(frame + 20), kSpeed)) > 0.03f) ++speedChanges;
    gears.push_back(Glyphs(Shot(frame), kGear));
  }
  // Eight pairs 0.4 s apart; a gear change may hold the speed for one of them.
  EXPECT_GE(speedChanges, 6) << "the speed readout should change while accelerating";
  // The box reached at least third gear; the gear glyph differs between first and last shots.
  EXPECT_GE(At(data, "gear", 8.3), 3);
  EXPECT_GT(Changed(gears.front(), gears.back()), 0.05f) << "the gear shown did not change";
}

// The same drive through an OpenGL ES 3.0 context: the scene and the dashboard come out as with the
// desktop context, up to rendering noise, and the readout shows the same speed.
TEST_F(HudE2e, GlesDriveDrawsTheSceneAndTheDashboardAsTheDesktopDoes) {
  const std::string script =
      "{\"frame\": 1, \"dt\": 0.02, \"keyDown\": [\"UpArrow\"]}\n{\"frame\": 120, \"end\": true}\n";
  const GameRun desktop = Play(script, 120, 60);
  ASSERT_EQ(desktop.status, 0) << desktop.output;
  const Image a = Shot(60);
  const GameRun gles = Play(script, 120, 60, "--gles");
  ASSERT_EQ(gles.status, 0) << gles.output;
  EXPECT_NE(gles.output.find("Renderer: OpenGL ES"), std::string::npos) << gles.output;
  const Image b = Shot(60);
  ASSERT_EQ(a.rgb.size(), b.rgb.size());
  double sum = 0;
  for (size_t i = 0; i < a.rgb.size(); ++i) sum += std::abs(a.rgb[i] - b.rgb[i]) / 255.0;
  EXPECT_LT(sum / static_cast<double>(a.rgb.size()), 0.02) << "mean difference per channel";
  const auto speedA = Glyphs(a, kSpeed), speedB = Glyphs(b, kSpeed);
  EXPECT_GT(Lit(speedB), 0.02f) << "no readout drawn through GLES";
  EXPECT_LT(Changed(speedA, speedB), 0.02f) << "the readouts differ";
}

// A phone session driven by fingers only. The buttons scheme first (stored choice: none), then the
// "Controls" button picks the steering wheel, a second thumb turns it a quarter turn counter-clockwise
// (left), and after another tap on "Controls" tilting the phone to the right steers right.
TEST_F(HudE2e, PhoneSessionDrivesByTouchThrottleWheelAndTilt) {
  std::string s = "{\"frame\": 1, \"dt\": 0.02}\n";
  auto px = [](float canvasUnits) { return std::to_string(canvasUnits * kTouchScale); };
  auto tap = [&s, &px](int frame, float x, float y) {
    s += "{\"frame\": " + std::to_string(frame) + ", \"touches\": [{\"id\": 2, \"pos\": [" + px(x) + ", " +
         px(y) + "]}]}\n";
    s += "{\"frame\": " + std::to_string(frame + 1) + ", \"touches\": [{\"id\": 2, \"up\": true}]}\n";
  };
  auto throttle = [&s, &px](int frame, bool down) {
    s += "{\"frame\": " + std::to_string(frame) + ", \"touches\": [{\"id\": 0" +
         (down ? ", \"pos\": [" + px(1170) + ", " + px(130) + "]" : std::string(", \"up\": true")) + "}]}\n";
  };
  tap(5, 91, 542);  // "Controls": the steering wheel
  throttle(10, true);
  // A thumb on the wheel's right side (its centre is at 180, 180), turned a quarter up over 0.2 s.
  for (int i = 0; i <= 10; ++i) {
    const double a = i * M_PI / 20;
    s += "{\"frame\": " + std::to_string(60 + i) + ", \"touches\": [{\"id\": 1, \"pos\": [" +
         px(180 + 100 * std::cos(a)) + ", " + px(180 + 100 * std::sin(a)) + "]}]}\n";
  }
  s += "{\"frame\": 120, \"touches\": [{\"id\": 1, \"up\": true}]}\n";
  throttle(149, false);
  tap(150, 91, 542);  // "Controls": tilt
  throttle(155, true);
  s += "{\"frame\": 160, \"accel\": [0.5, 0, -0.87]}\n{\"frame\": 230, \"end\": true}\n";

  const GameRun run = Play(s, 230, 50, "--mobile");
  ASSERT_EQ(run.status, 0) << run.output;
  Zavrin::PlotData data;
  std::string reason;
  ASSERT_TRUE(Zavrin::ReadPlotCsv(Path("drive.csv"), {"z", "speed", "steer", "throttle"}, data, reason))
      << reason;
  EXPECT_GT(At(data, "throttle", 1.0), 0.99) << "the touch throttle is held";
  EXPECT_GT(At(data, "speed", 2.9), 15) << "km/h: it drove off";
  EXPECT_NEAR(At(data, "steer", 2.2), -0.5, 0.15) << "a quarter turn of the wheel steers half left";
  EXPECT_NEAR(At(data, "steer", 2.9), 0, 0.15) << "the released wheel returned";
  EXPECT_GT(At(data, "steer", 4.2), 0.6) << "tilted right: steering right";
  EXPECT_GT(At(data, "throttle", 4.2), 0.99) << "the throttle pressed again on the tilt scheme";
}

}  // namespace
