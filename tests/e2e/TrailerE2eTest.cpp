// Coupling a trailer as a player does it: the real game binary on the free-roam map under a virtual
// display, fed keys. The player's pickup backs up to the parked trailer, T couples it, the pickup
// tows it away, T uncouples it and the pickup drives on alone. Checked through the game's log, its
// telemetry and its screenshots.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/assets/AssetPaths.h"
#include "engine/assets/ContentJson.h"
#include "support/GameRunner.h"
#include "tools/CarPlot.h"

namespace {

namespace fs = std::filesystem;
using test::GameRun;
using test::Image;

class TrailerE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    ZAVRIN_REQUIRE_VIRTUAL_DISPLAY();
    ASSERT_FALSE(test::GameBinary().empty()) << "the zavrin binary was not found (set ZAVRIN_BIN)";
    dir_ = fs::path(::testing::TempDir()) / ("zavrin-trailer-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
  }
  void TearDown() override {
    std::error_code ec;
    if (!dir_.empty() && !std::getenv("ZAVRIN_KEEP_SHOTS")) fs::remove_all(dir_, ec);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  // Free roam as shipped, but the player starts in the pickup by the trailer instead of on foot
  // across the map: the character goes, a game controller binds the player to the pickup.
  bool WriteSceneInThePickup(const std::string& path) {
    std::ifstream in(fs::path(engine::AssetPaths::DefaultRoot()) / "scenes/FreeRoam.json");
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto parsed = engine::ParseJson(text);
    if (!parsed) return false;
    engine::Json scene = std::move(parsed.Value());
    engine::Json& objects = scene["objects"];
    const size_t before = objects.size();
    objects.erase(std::remove_if(objects.begin(), objects.end(),
                                 [](const engine::Json& o) { return o.value("name", "") == "Character"; }),
                  objects.end());
    if (objects.size() + 1 != before) return false;
    objects.push_back(
        {{"name", "Game Controller"},
         {"components", engine::Json::array(
                            {{{"type", "GameController"},
                              {"fields",
                               {{"AllCars", engine::Json::array({{{"ref", "pickup"},
                                                                  {"component", "CarController"}}})}}}}})}});
    std::ofstream(path) << scene.dump(2);
    return true;
  }
  Image Shot(int frame) {
    Image image;
    EXPECT_TRUE(test::LoadPng(Path("shot-" + std::to_string(frame) + ".png"), image));
    return image;
  }
  // The player car's position along x (east) at `time`.
  double XAt(const Zavrin::PlotData& data, double time) {
    for (size_t i = 0; i < data.time.size(); ++i)
      if (data.time[i] >= time - 1e-6) return data.series[0].values[i];
    return data.series[0].values.back();
  }

  fs::path dir_;
};

// Frames of 0.02 s. Back up 0.6 s and stop on the hand brake; couple; tow for 4 s; stop; uncouple;
// drive on for 3 s.
constexpr const char* kScript =
    "{\"frame\": 1, \"dt\": 0.02}\n"
    "{\"frame\": 30, \"keyDown\": [\"DownArrow\"]}\n"
    "{\"frame\": 60, \"keyUp\": [\"DownArrow\"], \"keyDown\": [\"Space\"]}\n"
    "{\"frame\": 110, \"keyUp\": [\"Space\"]}\n"
    "{\"frame\": 130, \"keyDown\": [\"T\"]}\n"
    "{\"frame\": 132, \"keyUp\": [\"T\"]}\n"
    "{\"frame\": 250, \"keyDown\": [\"UpArrow\"]}\n"
    "{\"frame\": 450, \"keyUp\": [\"UpArrow\"], \"keyDown\": [\"DownArrow\"]}\n"
    "{\"frame\": 560, \"keyUp\": [\"DownArrow\"]}\n"
    "{\"frame\": 580, \"keyDown\": [\"T\"]}\n"
    "{\"frame\": 582, \"keyUp\": [\"T\"]}\n"
    "{\"frame\": 600, \"keyDown\": [\"UpArrow\"]}\n"
    "{\"frame\": 750, \"keyUp\": [\"UpArrow\"]}\n"
    "{\"frame\": 760, \"end\": true}\n";

TEST_F(TrailerE2e, BackUpCoupleTowUncoupleAndDriveOn) {
  std::ofstream(Path("script.jsonl")) << kScript;
  ASSERT_TRUE(WriteSceneInThePickup(Path("scene.json")));
  const GameRun run =
      test::RunGame("--scene '" + Path("scene.json") + "' --width 640 --height 360 --frames 760 --script '" +
                        Path("script.jsonl") + "' --telemetry '" + Path("drive.csv") + "' --screenshot '" +
                        Path("shot.png") + "' --screenshot-every 120",
                    true, "ZAVRIN_DATA_DIR='" + (dir_ / "data").string() + "'");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("Player for Pickup is initialized"), std::string::npos) << run.output;
  const size_t coupled = run.output.find("[Pickup] coupled Parked Trailer");
  const size_t uncoupled = run.output.find("[Pickup] uncoupled Parked Trailer");
  ASSERT_NE(coupled, std::string::npos) << run.output;
  ASSERT_NE(uncoupled, std::string::npos) << run.output;
  EXPECT_LT(coupled, uncoupled);
  EXPECT_EQ(run.output.find("[error]"), std::string::npos) << run.output;

  Zavrin::PlotData data;
  std::string reason;
  ASSERT_TRUE(Zavrin::ReadPlotCsv(Path("drive.csv"), {"x"}, data, reason)) << reason;
  // Backed up, then towed some way east, then on alone.
  EXPECT_LT(XAt(data, 2.4), XAt(data, 0.5) - 0.3) << "did not back up";
  EXPECT_GT(XAt(data, 9.0), XAt(data, 4.8) + 8) << "did not tow";
  EXPECT_GT(XAt(data, 15.0), XAt(data, 11.8) + 5) << "did not drive on";

  // The chase camera behind: while towing, the trailer's pale grey box fills the lower middle (the
  // camera pulls back for car and trailer); once the pickup drives on alone, its dark green tail does.
  const Image towing = Shot(480), alone = Shot(720);
  ASSERT_GT(towing.width, 0);
  ASSERT_GT(alone.width, 0);
  auto lowerMiddle = [](const Image& shot) {
    return shot.Mean(static_cast<int>(0.44f * shot.width), static_cast<int>(0.76f * shot.height),
                     static_cast<int>(0.56f * shot.width), static_cast<int>(0.92f * shot.height));
  };
  const auto box = lowerMiddle(towing), tail = lowerMiddle(alone);
  RecordProperty("towing_rgb",
                 std::to_string(box[0]) + "," + std::to_string(box[1]) + "," + std::to_string(box[2]));
  RecordProperty("alone_rgb",
                 std::to_string(tail[0]) + "," + std::to_string(tail[1]) + "," + std::to_string(tail[2]));
  EXPECT_GT(std::min({box[0], box[1], box[2]}), 0.55f) << "no trailer behind the car";
  EXPECT_LT(std::max({box[0], box[1], box[2]}) - std::min({box[0], box[1], box[2]}), 0.1f);
  EXPECT_GT(tail[1] - tail[0], 0.05f) << "the pickup is not in the middle";
  EXPECT_LT(tail[0], 0.5f);
}

}  // namespace
