// End-to-end checks of the screen-space UI in the real game binary under a virtual X display: the
// builtin:ui scene driven by input scripts (mouse click, mouse drag, a finger in --mobile mode),
// checked by the mean colour of screen regions of the last frame.
//
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/GameRunner.h"

namespace {

namespace fs = std::filesystem;
using test::GameBinary;
using test::GameRun;
using test::RunGame;
using Shot = test::Image;

// Where builtin:ui puts things at 640x360 (rows from the top): a region inside the panel away from
// its label, the button's left end away from its caption, and a strip of the slider track at 60%
// of its length (the track runs x 60..580, rows 250..300; the fill starts at value 0.2).
constexpr std::array<int, 4> kPanel{30, 30, 90, 60};
constexpr std::array<int, 4> kButton{350, 30, 400, 60};
constexpr std::array<int, 4> kTrackAt60{350, 260, 400, 290};

class UiE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    ZAVRIN_REQUIRE_VIRTUAL_DISPLAY();
    ASSERT_FALSE(GameBinary().empty()) << "the zavrin binary was not found (set ZAVRIN_BIN)";
    const GameRun help = RunGame("--help", false);
    ASSERT_NE(help.output.find("--script"), std::string::npos) << "zavrin does not take --script";
    dir_ = fs::path(::testing::TempDir()) / ("zavrin-ui-e2e-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }

  // Runs builtin:ui for `frames` frames at 640x360 with an input script (none when empty) and loads
  // the last frame.
  void Run(const std::string& script, int frames, const std::string& extra, Shot& shot) {
    std::string args = "--quality High --scene builtin:ui --frames " + std::to_string(frames) +
                       " --width 640 --height 360 " + extra;
    if (!script.empty()) {
      const fs::path file = dir_ / "input.jsonl";
      std::ofstream(file) << script;
      args += " --script '" + file.string() + "'";
    }
    const fs::path png = dir_ / "shot.png";
    const GameRun run = RunGame(args + " --screenshot '" + png.string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_TRUE(test::LoadPng(png.string(), shot));
    ASSERT_EQ(shot.width, 640);
    ASSERT_EQ(shot.height, 360);
  }
  static std::array<float, 3> At(const Shot& s, const std::array<int, 4>& r) {
    return s.Mean(r[0], r[1], r[2], r[3]);
  }

  fs::path dir_;
};

// Untouched, the panel is blue and the slider track at 60% is the dark track (the fill ends at 20%);
// the button is white.
TEST_F(UiE2e, SceneShowsBluePanelWhiteButtonAndShortFill) {
  Shot s;
  ASSERT_NO_FATAL_FAILURE(Run("", 4, "", s));
  const auto panel = At(s, kPanel), button = At(s, kButton), track = At(s, kTrackAt60);
  EXPECT_GT(panel[2], 0.7f);
  EXPECT_LT(panel[1], 0.45f);
  EXPECT_GT(button[0] + button[1] + button[2], 2.6f);
  EXPECT_LT(track[0], 0.4f) << "the fill should not reach 60% yet";
}

// Mouse over the button, pressed in frame 2, released in frame 3: its handler turned the panel green.
TEST_F(UiE2e, MouseClickOnButtonRunsHandlerThatTurnsPanelGreen) {
  Shot s;
  ASSERT_NO_FATAL_FAILURE(
      Run("{\"frame\": 1, \"mouse\": [460, 270]}\n"
          "{\"frame\": 2, \"keyDown\": [\"Mouse0\"]}\n"
          "{\"frame\": 3, \"keyUp\": [\"Mouse0\"]}\n"
          "{\"frame\": 6, \"end\": true}\n",
          6, "", s));
  const auto panel = At(s, kPanel);
  EXPECT_GT(panel[1], 0.6f) << "the panel should be green";
  EXPECT_LT(panel[2], 0.4f);
}

// Pressed off the button, released over it: no click, the panel stays blue.
TEST_F(UiE2e, PressOutsideReleaseOverButtonDoesNotClick) {
  Shot s;
  ASSERT_NO_FATAL_FAILURE(
      Run("{\"frame\": 1, \"mouse\": [310, 270]}\n"
          "{\"frame\": 2, \"keyDown\": [\"Mouse0\"]}\n"
          "{\"frame\": 3, \"mouse\": [460, 270]}\n"
          "{\"frame\": 4, \"keyUp\": [\"Mouse0\"]}\n"
          "{\"frame\": 6, \"end\": true}\n",
          6, "", s));
  EXPECT_GT(At(s, kPanel)[2], 0.7f);
}

// Grabbing the slider at its fill's end (20%, x 164) and dragging to 80% (x 476): the red fill now
// covers the track at 60%.
TEST_F(UiE2e, MouseDragMovesSliderFill) {
  Shot s;
  ASSERT_NO_FATAL_FAILURE(
      Run("{\"frame\": 1, \"mouse\": [164, 85]}\n"
          "{\"frame\": 2, \"keyDown\": [\"Mouse0\"]}\n"
          "{\"frame\": 3, \"mouse\": [250, 85]}\n"
          "{\"frame\": 4, \"mouse\": [350, 85]}\n"
          "{\"frame\": 5, \"mouse\": [476, 85]}\n"
          "{\"frame\": 6, \"keyUp\": [\"Mouse0\"]}\n"
          "{\"frame\": 8, \"end\": true}\n",
          8, "", s));
  const auto track = At(s, kTrackAt60);
  EXPECT_GT(track[0], 0.7f) << "the fill should reach past 60%";
  EXPECT_LT(track[1], 0.3f);
  // And it stops near 80%: the track at 95% is still dark.
  EXPECT_LT(s.Mean(555, 260, 575, 290)[0], 0.4f);
}

// In mobile mode a finger held on the button presses it: the button shows its yellow pressed tint.
TEST_F(UiE2e, TouchInMobileModePressesButton) {
  Shot s;
  ASSERT_NO_FATAL_FAILURE(
      Run("{\"frame\": 2, \"touches\": [{\"id\": 0, \"pos\": [460, 270]}]}\n"
          "{\"frame\": 6, \"end\": true}\n",
          6, "--mobile", s));
  const auto button = At(s, kButton);
  EXPECT_GT(button[0], 0.85f);
  EXPECT_GT(button[1], 0.65f);
  EXPECT_LT(button[2], 0.25f) << "the pressed tint is yellow";
}

}  // namespace
