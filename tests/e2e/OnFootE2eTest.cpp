// On foot in free roam: the real game binary under a virtual display, fed keys and mouse motion. The
// player walks to the hatchback, gets in, gets out, walks over to the coupe, gets in and drives off;
// the telemetry follows the car driven, the screenshots show the view changing hands. And a phone
// session by fingers alone: sticks, "Get In", the touch throttle, "Get Out".
#include <gtest/gtest.h>
#include <unistd.h>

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

// Mean absolute difference (0..1) of two equal-sized pictures.
float Difference(const Image& a, const Image& b) {
  if (a.rgb.size() != b.rgb.size() || a.rgb.empty()) return 0;
  double sum = 0;
  for (size_t i = 0; i < a.rgb.size(); ++i)
    sum += std::abs(static_cast<int>(a.rgb[i]) - static_cast<int>(b.rgb[i]));
  return static_cast<float>(sum / static_cast<double>(a.rgb.size()) / 255.0);
}

class OnFootE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    ZAVRIN_REQUIRE_VIRTUAL_DISPLAY();
    ASSERT_FALSE(test::GameBinary().empty()) << "the zavrin binary was not found (set ZAVRIN_BIN)";
    dir_ = fs::path(::testing::TempDir()) / ("zavrin-onfoot-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
  }
  void TearDown() override {
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  Image Shot(int frame) {
    Image image;
    EXPECT_TRUE(test::LoadPng(Path("shot-" + std::to_string(frame) + ".png"), image));
    return image;
  }
  fs::path dir_;
};

// Frames of 0.02 s. Mouse motion is in pixels, up positive; 0.1 degree a pixel.
constexpr const char* kWalkAndDrive =
    "{\"frame\": 1, \"dt\": 0.02}\n"
    "{\"frame\": 50, \"mouseDelta\": [-900, 0]}\n"  // a quarter turn left, to the hatchback
    "{\"frame\": 52, \"keyDown\": [\"W\"]}\n"
    "{\"frame\": 92, \"keyUp\": [\"W\"]}\n"
    "{\"frame\": 95, \"mouseDelta\": [0, -300]}\n"  // down at its door
    "{\"frame\": 97, \"keyDown\": [\"F\"]}\n"       // in
    "{\"frame\": 98, \"keyUp\": [\"F\"]}\n"
    "{\"frame\": 140, \"keyDown\": [\"F\"]}\n"  // out again
    "{\"frame\": 141, \"keyUp\": [\"F\"]}\n"
    // Out on the driver's side, the left: past the hatchback's nose, a quarter turn right, across to
    // the coupe, a quarter turn right again to face its nose.
    "{\"frame\": 192, \"keyDown\": [\"W\"]}\n"
    "{\"frame\": 227, \"keyUp\": [\"W\"]}\n"
    "{\"frame\": 230, \"mouseDelta\": [900, 0]}\n"
    "{\"frame\": 232, \"keyDown\": [\"W\"]}\n"
    "{\"frame\": 322, \"keyUp\": [\"W\"]}\n"
    "{\"frame\": 325, \"mouseDelta\": [900, 0]}\n"
    "{\"frame\": 327, \"mouseDelta\": [0, -300]}\n"
    "{\"frame\": 329, \"keyDown\": [\"F\"]}\n"  // into the coupe
    "{\"frame\": 330, \"keyUp\": [\"F\"]}\n"
    "{\"frame\": 340, \"keyDown\": [\"UpArrow\"]}\n"  // and away
    "{\"frame\": 540, \"end\": true}\n";

TEST_F(OnFootE2e, WalkToACarLeaveItTakeAnotherAndDriveOff) {
  const std::string script = Path("script.jsonl");
  std::ofstream(script) << kWalkAndDrive;
  const GameRun run =
      test::RunGame("--scene scenes/FreeRoam.json --width 640 --height 360 --frames 540 --script '" + script +
                        "' --telemetry '" + Path("drive.csv") + "' --screenshot '" + Path("shot.png") +
                        "' --screenshot-every 10",
                    true, "ZAVRIN_DATA_DIR='" + (dir_ / "data").string() + "'");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.find("added a free camera"), std::string::npos) << "the character brings the camera";

  Zavrin::PlotData t;
  std::string reason;
  ASSERT_TRUE(Zavrin::ReadPlotCsv(Path("drive.csv"), {"x", "z", "speed"}, t, reason)) << reason;
  const auto column = [&t](const std::string& name) -> const std::vector<float>& {
    for (const auto& series : t.series)
      if (series.name == name) return series.values;
    ADD_FAILURE() << "no column " << name;
    return t.time;
  };
  const std::vector<float>& x = column("x");
  const std::vector<float>& z = column("z");
  const std::vector<float>& speed = column("speed");
  ASSERT_GE(x.size(), 530u);
  // Rows are physics steps, one a frame: in the hatchback from frame 97, in the coupe from 329.
  EXPECT_NEAR(x[120], -4, 0.5f) << "the hatchback is the player's car";
  EXPECT_NEAR(x.back(), 4, 1.0f) << "the coupe is the player's car";
  EXPECT_GT(z.back() - z[335], 10) << "driven forwards";
  EXPECT_GT(speed.back(), 30) << "km/h";

  // The view changes hands: on foot looking at the hatchback, behind it in the chase view, on foot
  // again, behind the coupe, and the coupe gone ahead.
  const Image walking = Shot(90), driving = Shot(130), out = Shot(180), coupe = Shot(350), away = Shot(530);
  ASSERT_GT(walking.width, 0);
  // Standing on the pad looking level: the top of the picture is sky.
  const Image standing = Shot(40);
  const auto sky = standing.Mean(0, 0, standing.width, standing.height / 5);
  EXPECT_GT(sky[2] - sky[0], 0.15f) << "no sky over the walker";
  EXPECT_GT(Difference(walking, driving), 0.03f) << "getting in changed nothing on screen";
  EXPECT_GT(Difference(driving, out), 0.03f) << "getting out changed nothing on screen";
  EXPECT_GT(Difference(out, coupe), 0.03f);
  EXPECT_GT(Difference(coupe, away), 0.02f) << "the scene did not move";
  // Both cars are blue: behind the wheel the car fills the lower middle of the picture; back on foot
  // beside the hatchback, facing along it, the middle is the grass ahead.
  const auto blueInTheMiddle = [](const Image& shot) {
    const float w = static_cast<float>(shot.width), h = static_cast<float>(shot.height);
    const auto m = shot.Mean(static_cast<int>(0.46f * w), static_cast<int>(0.60f * h),
                             static_cast<int>(0.54f * w), static_cast<int>(0.70f * h));
    return m[2] - m[0] > 0.2f;
  };
  EXPECT_TRUE(blueInTheMiddle(driving)) << "the chase view is not behind the hatchback";
  EXPECT_FALSE(blueInTheMiddle(out)) << "still looking at a car from behind";
  EXPECT_TRUE(blueInTheMiddle(away)) << "the chase view is not behind the coupe";
}

// A phone (--mobile) at 640 x 360: the touch canvases are at half scale, so these are window pixels
// from the bottom left, half the canvas units. The look stick is at (545, 95), the move stick at
// (95, 95), "Get In" and "Get Out" at (38, 322), the throttle at (585, 65).
constexpr const char* kPhoneWalkAndDrive =
    "{\"frame\": 1, \"dt\": 0.02}\n"
    // A gentle push left on the look stick: a quarter turn, to the hatchback.
    "{\"frame\": 50, \"touches\": [{\"id\": 1, \"pos\": [545, 95]}]}\n"
    "{\"frame\": 51, \"touches\": [{\"id\": 1, \"pos\": [535, 95]}]}\n"
    "{\"frame\": 52, \"touches\": [{\"id\": 1, \"pos\": [525, 95]}]}\n"
    "{\"frame\": 93, \"touches\": [{\"id\": 1, \"up\": true}]}\n"
    // One thumb walks over, the other tips the view down at the door.
    "{\"frame\": 95, \"touches\": [{\"id\": 2, \"pos\": [95, 95]}]}\n"
    "{\"frame\": 96, \"touches\": [{\"id\": 2, \"pos\": [95, 120]}]}\n"
    "{\"frame\": 97, \"touches\": [{\"id\": 2, \"pos\": [95, 145]}]}\n"
    "{\"frame\": 98, \"touches\": [{\"id\": 3, \"pos\": [545, 95]}]}\n"
    "{\"frame\": 99, \"touches\": [{\"id\": 3, \"pos\": [545, 85]}]}\n"
    "{\"frame\": 100, \"touches\": [{\"id\": 3, \"pos\": [545, 75]}]}\n"
    "{\"frame\": 114, \"touches\": [{\"id\": 3, \"up\": true}]}\n"
    "{\"frame\": 123, \"touches\": [{\"id\": 2, \"up\": true}]}\n"
    "{\"frame\": 130, \"touches\": [{\"id\": 4, \"pos\": [38, 322]}]}\n"  // Get In
    "{\"frame\": 131, \"touches\": [{\"id\": 4, \"up\": true}]}\n"
    "{\"frame\": 140, \"touches\": [{\"id\": 5, \"pos\": [585, 65]}]}\n"  // throttle held
    "{\"frame\": 190, \"touches\": [{\"id\": 6, \"pos\": [38, 322]}]}\n"  // Get Out, still on it
    "{\"frame\": 191, \"touches\": [{\"id\": 6, \"up\": true}]}\n"
    "{\"frame\": 200, \"touches\": [{\"id\": 5, \"up\": true}]}\n"
    "{\"frame\": 240, \"end\": true}\n";

TEST_F(OnFootE2e, OnAPhoneFingersWalkGetInDriveAndGetOut) {
  const std::string script = Path("script.jsonl");
  std::ofstream(script) << kPhoneWalkAndDrive;
  const GameRun run =
      test::RunGame("--scene scenes/FreeRoam.json --mobile --width 640 --height 360 --frames 240 --script '" +
                        script + "' --telemetry '" + Path("drive.csv") + "' --screenshot '" +
                        Path("shot.png") + "' --screenshot-every 10",
                    true, "ZAVRIN_DATA_DIR='" + (dir_ / "data").string() + "'");
  ASSERT_EQ(run.status, 0) << run.output;

  Zavrin::PlotData t;
  std::string reason;
  ASSERT_TRUE(Zavrin::ReadPlotCsv(Path("drive.csv"), {"x", "speed", "throttle"}, t, reason)) << reason;
  const auto column = [&t](const std::string& name) -> const std::vector<float>& {
    for (const auto& series : t.series)
      if (series.name == name) return series.values;
    ADD_FAILURE() << "no column " << name;
    return t.time;
  };
  const std::vector<float>& x = column("x");
  const std::vector<float>& speed = column("speed");
  const std::vector<float>& throttle = column("throttle");
  ASSERT_GE(x.size(), 230u);
  // Rows are physics steps, one a frame: in from frame 131, the throttle held from 140, out at 191.
  EXPECT_EQ(throttle[120], 0) << "nobody drives before Get In";
  EXPECT_EQ(throttle[175], 1) << "the touch throttle drives the car got into";
  EXPECT_NEAR(x[175], -4, 0.5f) << "the hatchback";
  EXPECT_GT(speed[185], 5) << "km/h: it moved off";
  EXPECT_EQ(throttle[205], 0) << "Get Out let go of the car, the throttle thumb still down";

  // The view changes hands, and the corner button is "Get In" on foot, "Get Out" driving.
  const Image before = Shot(40), driving = Shot(170), after = Shot(230);
  ASSERT_GT(before.width, 0);
  EXPECT_GT(Difference(driving, after), 0.03f) << "getting out changed nothing on screen";
  const auto corner = [](const Image& shot) {
    // The button's square: 8 to 68 pixels of 640 x 360 from the top left, whatever the picture's size.
    Image c;
    const int x0 = shot.width * 8 / 640, x1 = shot.width * 68 / 640;
    const int y0 = shot.height * 8 / 360, y1 = shot.height * 68 / 360;
    c.width = x1 - x0;
    c.height = y1 - y0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        for (int k = 0; k < 3; ++k)
          c.rgb.push_back(shot.rgb[(static_cast<size_t>(y) * shot.width + x) * 3 + k]);
    return c;
  };
  // Against the sky both times on foot (looking level): the same picture; driving, another glyph.
  EXPECT_LT(Difference(corner(before), corner(after)), 0.005f) << "Get In is not back on foot";
  EXPECT_GT(Difference(corner(driving), corner(after)), 0.01f) << "no Get Out while driving";
}

}  // namespace
