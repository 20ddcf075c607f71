// Every driving scene rendered by the real game under a virtual display: the ground reads as a
// surface, not a flat colour (the spread of brightness over a patch of grass or asphalt where
// nothing else is drawn).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "support/GameRunner.h"

namespace {

namespace fs = std::filesystem;

// Standard deviation of the brightness (0..1) over a rectangle given in fractions of the picture.
double Spread(const test::Image& shot, float x0, float y0, float x1, float y1) {
  double sum = 0, sq = 0;
  int n = 0;
  for (int y = static_cast<int>(y0 * shot.height); y < static_cast<int>(y1 * shot.height); ++y)
    for (int x = static_cast<int>(x0 * shot.width); x < static_cast<int>(x1 * shot.width); ++x) {
      const uint8_t* p =
          &shot.rgb[(static_cast<size_t>(y) * static_cast<size_t>(shot.width) + static_cast<size_t>(x)) * 3];
      const double l = (0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2]) / 255.0;
      sum += l, sq += l * l, ++n;
    }
  const double mean = sum / n;
  return std::sqrt(std::max(0.0, sq / n - mean * mean));
}

struct GroundPatch {
  const char* scene;
  const char* what;
  float x0, y0, x1, y1;  // only that surface is drawn there in the scene's opening view
};

TEST(TrackLookE2e, EveryTrackShowsGroundThatIsNotFlatColour) {
  ZAVRIN_REQUIRE_VIRTUAL_DISPLAY();
  ASSERT_FALSE(test::GameBinary().empty()) << "the zavrin binary was not found (set ZAVRIN_BIN)";
  const fs::path dir = fs::path(::testing::TempDir()) / ("zavrin-looks-" + std::to_string(::getpid()));
  fs::create_directories(dir / "data");
  const GroundPatch patches[] = {
      {"RaceTrack", "the grass left of the grid", 0.02f, 0.60f, 0.20f, 0.72f},
      {"DriftArena", "the asphalt in front of the camera", 0.35f, 0.88f, 0.65f, 1.0f},
      {"PursuitTown", "the grass beyond the town", 0.02f, 0.80f, 0.15f, 0.95f},
      {"FreeRoam", "the grass ahead", 0.10f, 0.75f, 0.90f, 0.95f},
  };
  for (const GroundPatch& g : patches) {
    SCOPED_TRACE(g.scene);
    const std::string png = (dir / (std::string(g.scene) + ".png")).string();
    const test::GameRun run =
        test::RunGame(std::string("--quality High --scene scenes/") + g.scene +
                          ".json --frames 20 --width 640 --height 360 --screenshot '" + png + "'",
                      true, "ZAVRIN_DATA_DIR='" + (dir / "data").string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    test::Image shot;
    ASSERT_TRUE(test::LoadPng(png, shot));
    // A flat-shaded surface varies by well under half a percent over such a patch.
    EXPECT_GT(Spread(shot, g.x0, g.y0, g.x1, g.y1), 0.005) << g.what << " is one flat colour";
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
