// On foot in free roam: the real game binary under a virtual display, fed keys and mouse motion. The
// player walks to the hatchback, gets in, gets out, walks over to the coupe, gets in and drives off;
// the telemetry follows the car driven, the screenshots show the view changing hands.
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

}  // namespace
