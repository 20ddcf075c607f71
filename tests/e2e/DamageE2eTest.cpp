// A crash seen by the player: the real game binary on the race track under a virtual display drives
// its car into the left barrier, backs it off, turns the camera to the car's side and takes a picture;
// then the repair key puts the car back where it stands and a second picture is taken from the same
// camera. The dent shows as a car outline that differs at the front, where the barrier was hit, and
// far less towards the back once the two outlines are laid over each other.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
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
using test::LoadPng;
using test::RunGame;

// The player's hatchback: a strong blue, unlike the grey road and barrier, the green grass and the
// pale sky. The speedometer in the lower right corner has blue in it too and hides the car's rear
// wheel: it is left out.
bool CarPaint(const Image& image, int x, int y) {
  if (x * 100 >= image.width * 55 && y * 100 >= image.height * 52) return false;
  const uint8_t* p = &image.rgb[(static_cast<size_t>(y) * static_cast<size_t>(image.width) + x) * 3];
  return p[2] - p[0] > 60 && p[2] > 120;
}

struct Box {
  int x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // inclusive
  bool Empty() const { return x1 < x0; }
};

// The car's paint below the far side of the track (the sky is pale blue too, and racers pass there).
Box CarBox(const Image& image) {
  Box box{image.width, image.height, -1, -1};
  for (int y = image.height * 45 / 100; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (CarPaint(image, x, y)) {
        box.x0 = std::min(box.x0, x);
        box.x1 = std::max(box.x1, x);
        box.y0 = std::min(box.y0, y);
        box.y1 = std::max(box.y1, y);
      }
  return box;
}

// Share of the pixels of columns [x0, x1) of `box` in `b` whose paint differs from `a` shifted by
// (dx, dy).
float OutlineDifference(const Image& a, const Image& b, const Box& box, int x0, int x1, int dx, int dy) {
  long differ = 0, n = 0;
  for (int y = box.y0; y <= box.y1; ++y)
    for (int x = x0; x < x1; ++x, ++n) {
      const int ax = std::clamp(x + dx, 0, a.width - 1), ay = std::clamp(y + dy, 0, a.height - 1);
      differ += CarPaint(a, ax, ay) != CarPaint(b, x, y) ? 1 : 0;
    }
  return n ? static_cast<float>(differ) / static_cast<float>(n) : 0.0f;
}

class DamageE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    ZAVRIN_REQUIRE_VIRTUAL_DISPLAY();
    ASSERT_FALSE(test::GameBinary().empty()) << "the zavrin binary was not found (set ZAVRIN_BIN)";
    dir_ = fs::path(::testing::TempDir()) / ("zavrin-damage-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
  }
  void TearDown() override {
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

// Frames of 0.02 s. Full throttle with left lock from frame 10, straight on from frame 85: the car
// leaves the grid to the left at once, ahead of the seven racers setting off behind it, and meets
// the left barrier with its left front corner at about 34 km/h near frame 205. Braked, backed off
// the barrier and braked again, it stands while the racers go by on the far side of the road. Once
// the chase camera has settled behind it, 20 frames of mouse motion turn the camera to the car's
// right side, front to the left of the picture (frame 840). The repair key follows: the car is
// lifted, straightened and set down on the same spot, undented (frame 980).
std::string CrashScript() {
  std::string s = "{\"frame\": 1, \"dt\": 0.02}\n";
  s += "{\"frame\": 10, \"keyDown\": [\"UpArrow\", \"LeftArrow\"]}\n";
  s += "{\"frame\": 85, \"keyUp\": [\"LeftArrow\"]}\n";
  s += "{\"frame\": 215, \"keyUp\": [\"UpArrow\"], \"keyDown\": [\"Space\"]}\n";
  s += "{\"frame\": 270, \"keyUp\": [\"Space\"], \"keyDown\": [\"DownArrow\"]}\n";
  s += "{\"frame\": 330, \"keyUp\": [\"DownArrow\"], \"keyDown\": [\"Space\"]}\n";
  for (int f = 800; f < 820; ++f) s += "{\"frame\": " + std::to_string(f) + ", \"mouseDelta\": [60, 0]}\n";
  s += "{\"frame\": 860, \"keyDown\": [\"Backspace\"]}\n";
  s += "{\"frame\": 862, \"keyUp\": [\"Backspace\"]}\n";
  s += "{\"frame\": 1000, \"end\": true}\n";
  return s;
}

TEST_F(DamageE2e, ABarrierCrashDentsTheFrontAndTheRepairKeyTakesItOut) {
  std::ofstream(Path("script.jsonl")) << CrashScript();
  const GameRun run =
      RunGame("--scene scenes/RaceTrack.json --width 640 --height 360 --frames 1000 --script '" +
                  Path("script.jsonl") + "' --screenshot '" + Path("shot.png") + "' --screenshot-every 20",
              true, "ZAVRIN_DATA_DIR='" + (dir_ / "data").string() + "'");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("[Hatchback] score"), std::string::npos) << "no damaging collision\n"
                                                                     << run.output;

  Image dented, repaired, settled;
  ASSERT_TRUE(LoadPng(Path("shot-840.png"), dented));
  ASSERT_TRUE(LoadPng(Path("shot-980.png"), repaired));
  ASSERT_TRUE(LoadPng(Path("shot-960.png"), settled));
  // Shots for a page: ZAVRIN_DAMAGE_SHOTS names a folder to keep the pair in.
  if (const char* keep = std::getenv("ZAVRIN_DAMAGE_SHOTS"); keep && *keep) {
    fs::copy_file(Path("shot-840.png"), fs::path(keep) / "damage-dented.png",
                  fs::copy_options::overwrite_existing);
    fs::copy_file(Path("shot-980.png"), fs::path(keep) / "damage-repaired.png",
                  fs::copy_options::overwrite_existing);
  }

  const Box box = CarBox(repaired);
  ASSERT_FALSE(box.Empty()) << "no car in the repaired picture";
  ASSERT_GT(box.x1 - box.x0, repaired.width / 5) << "the car fills a good part of the picture";
  const int third = (box.x1 - box.x0 + 1) / 3;
  const int front0 = box.x0, front1 = box.x0 + third, rear0 = box.x1 + 1 - third, rear1 = box.x1 + 1;

  // The repaired car has stopped moving: two shots 0.4 s apart have the same outline.
  EXPECT_LT(OutlineDifference(settled, repaired, box, box.x0, box.x1 + 1, 0, 0), 0.01f) << "still moving";

  // Setting the car down again may move it by a pixel or two: the dented outline is laid over the
  // repaired one where their rears agree best.
  float rear = 1;
  int bestDx = 0, bestDy = 0;
  for (int dy = -8; dy <= 8; ++dy)
    for (int dx = -8; dx <= 8; ++dx)
      if (const float d = OutlineDifference(dented, repaired, box, rear0, rear1, dx, dy); d < rear) {
        rear = d;
        bestDx = dx;
        bestDy = dy;
      }
  const float front = OutlineDifference(dented, repaired, box, front0, front1, bestDx, bestDy);
  // Measured: 0.025 towards the back (the car set down a little differently), 0.052 at the front;
  // two pictures of the undented car differ by 0.
  EXPECT_LT(rear, 0.04f) << "the back, away from the hit, keeps its shape";
  EXPECT_GT(front, 0.035f) << "the front is not dented";
  EXPECT_GT(front, 1.6f * rear) << "the difference is not where the barrier was hit";
}

}  // namespace
