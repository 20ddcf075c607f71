// The content viewer keeps rendering every car, the motorbike, the trailer and every track: each shot
// shows its subject against the background, and the contact sheet holds them all.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "support/GameRunner.h"

namespace {

namespace fs = std::filesystem;

const char* const kItems[] = {"templates/cars/Hatchback.json",  "templates/cars/Saloon.json",
                              "templates/cars/Pickup.json",     "templates/cars/Van.json",
                              "templates/cars/HotHatch.json",   "templates/cars/Coupe.json",
                              "templates/cars/MuscleCar.json",  "templates/cars/Supercar.json",
                              "templates/bikes/Motorbike.json", "templates/trailers/BoxTrailer.json",
                              "scenes/RaceTrack.json",          "scenes/DriftArena.json",
                              "scenes/PursuitTown.json",        "scenes/FreeRoam.json"};

// The spread of brightness over a share of the picture around its middle: a car or a bike there has
// edges, glass, lamps and wheels, where an empty floor is nearly flat.
float Spread(const test::Image& image, float share) {
  double sum = 0, squares = 0;
  long n = 0;
  const float lo = (1 - share) / 2, hi = (1 + share) / 2;
  for (int y = static_cast<int>(image.height * lo); y < static_cast<int>(image.height * hi); ++y)
    for (int x = static_cast<int>(image.width * lo); x < static_cast<int>(image.width * hi); ++x) {
      const uint8_t* p = &image.rgb[(static_cast<size_t>(y) * image.width + x) * 3];
      const double v = (p[0] + p[1] + p[2]) / (3.0 * 255.0);
      sum += v;
      squares += v * v;
      ++n;
    }
  const double mean = sum / n;
  return static_cast<float>(std::sqrt(std::max(0.0, squares / n - mean * mean)));
}

// Colours that cover at least 0.5 % of the picture, at 16 levels a channel: a track shows road, its
// grass or sand, buildings; a blank or failed render is the one colour it was cleared to.
int MainColours(const test::Image& image) {
  std::vector<int> count(4096, 0);
  for (size_t i = 0; i + 2 < image.rgb.size(); i += 3)
    ++count[(image.rgb[i] >> 4) << 8 | (image.rgb[i + 1] >> 4) << 4 | (image.rgb[i + 2] >> 4)];
  const int least = image.width * image.height / 200;
  return static_cast<int>(std::count_if(count.begin(), count.end(), [&](int c) { return c >= least; }));
}

TEST(ViewerE2e, EveryModelAndTrackRendersOntoTheContactSheet) {
  ZAVRIN_REQUIRE_VIRTUAL_DISPLAY();
  ASSERT_FALSE(test::ProgramBinary("zavrin-viewer").empty()) << "zavrin-viewer was not built";
  const fs::path dir = fs::path(::testing::TempDir()) / ("zavrin-viewer-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  std::string args =
      "--width 480 --height 300 --out '" + dir.string() + "' --sheet '" + (dir / "sheet.png").string() + "'";
  for (const char* item : kItems) args += std::string(" ") + item;
  const test::GameRun run = test::RunGame(args, true, "", "zavrin-viewer");
  ASSERT_EQ(run.status, 0) << run.output;
  for (const char* item : kItems) {
    SCOPED_TRACE(item);
    test::Image shot;
    ASSERT_TRUE(test::LoadPng((dir / (fs::path(item).stem().string() + ".png")).string(), shot));
    EXPECT_EQ(shot.width, 480);
    const bool track = std::string(item).rfind("scenes/", 0) == 0;
    if (track) {
      EXPECT_GE(MainColours(shot), 2) << "a blank track";
    } else {
      EXPECT_GT(Spread(shot, 0.4f), 0.05f) << "nothing stands in the middle of the shot";
    }
  }
  test::Image sheet;
  ASSERT_TRUE(test::LoadPng((dir / "sheet.png").string(), sheet));
  EXPECT_EQ(sheet.width, 4 * 240 + 5 * 8);   // four columns of half-size shots with their gaps
  EXPECT_EQ(sheet.height, 4 * 150 + 5 * 8);  // fourteen shots in four rows
  fs::remove_all(dir);
}

}  // namespace
