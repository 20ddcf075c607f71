// Replays and ghosts with the real binaries: a race driven from a script is saved as it ends, plays
// back from its input in the game under a virtual display and headless, with every pose the same bit
// for bit; a replay with one pose changed is caught, one of another format refused. Its drive, kept
// as the best lap, then shows as a ghost in the next race: ahead of the player's car, on its line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "game/BestLaps.h"
#include "game/ReplayFile.h"
#include "support/GameRunner.h"

namespace {

namespace fs = std::filesystem;
using test::GameRun;
using test::Image;
using test::LoadPng;
using test::RunGame;

// Throttle held from `from` to frame 210; frames of 0.02 s.
std::string Throttle(int from) {
  return "{\"frame\": 1, \"dt\": 0.02}\n{\"frame\": " + std::to_string(from) +
         ", \"keyDown\": [\"UpArrow\"]}\n{\"frame\": 210, \"keyUp\": [\"UpArrow\"]}\n{\"frame\": 220, "
         "\"end\": "
         "true}\n";
}

class ReplayE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    ZAVRIN_REQUIRE_VIRTUAL_DISPLAY();
    ASSERT_FALSE(test::GameBinary().empty()) << "the zavrin binary was not found (set ZAVRIN_BIN)";
    dir_ = fs::path(::testing::TempDir()) / ("zavrin-replay-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
  }
  void TearDown() override {
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  std::string Env() const { return "ZAVRIN_DATA_DIR='" + Path("data") + "'"; }
  GameRun Drive(const std::string& script, const std::string& shot, const std::string& save) {
    std::ofstream(Path("script.jsonl"), std::ios::trunc) << script;
    return RunGame("--scene scenes/RaceTrack.json --width 640 --height 360 --frames 220 --script '" +
                       Path("script.jsonl") + "' --save-replay '" + Path(save) + "' --screenshot '" +
                       Path(shot) + "' --screenshot-every 100",
                   true, Env());
  }
  Image Shot(const std::string& name) {
    Image image;
    EXPECT_TRUE(LoadPng(Path(name), image));
    return image;
  }

  // The first race: the throttle from frame 10, saved as it ends.
  bool RecordFirstRace(Zavrin::ReplayFile& race) {
    const GameRun first = Drive(Throttle(10), "first.png", "race.json");
    EXPECT_EQ(first.status, 0) << first.output;
    EXPECT_NE(first.output.find("Replay: the race is saved in " + Path("race.json")), std::string::npos)
        << first.output;
    std::string error;
    if (!Zavrin::ReadReplay(Path("race.json"), "scenes/RaceTrack.json", "templates/cars/Hatchback.json", race,
                            error)) {
      ADD_FAILURE() << error;
      return false;
    }
    EXPECT_GT(race.poses.size(), 200u);
    EXPECT_GT((race.poses.back().position - race.poses.front().position).Magnitude(), 20) << "it drove off";
    return first.status == 0 && race.poses.size() > 200;
  }

  fs::path dir_;
};

TEST_F(ReplayE2e, ARaceReplaysBitForBitInTheGameAndHeadless) {
  Zavrin::ReplayFile race;
  ASSERT_TRUE(RecordFirstRace(race));
  std::string error;
  // Played back in the game, shown on screen, and headless.
  const GameRun watched = RunGame("--replay '" + Path("race.json") +
                                      "' --width 640 --height 360 --frames 230 "
                                      "--screenshot '" +
                                      Path("watched.png") + "'",
                                  true, Env());
  ASSERT_EQ(watched.status, 0) << watched.output;
  const std::string same = std::to_string(race.poses.size()) + " steps of " +
                           std::to_string(race.poses.size()) + " recorded, every pose bit-identical";
  EXPECT_NE(watched.output.find("Replay: " + same), std::string::npos) << watched.output;
  const GameRun headless = RunGame("replay '" + Path("race.json") + "'", false, Env(), "zavrin-sim");
  EXPECT_EQ(headless.status, 0) << headless.output;
  EXPECT_NE(headless.output.find(same), std::string::npos) << headless.output;

  // A pose changed by a hair is caught at its step; another format is refused with the file named.
  Zavrin::ReplayFile bent = race;
  bent.poses[200].position.x = std::nextafter(bent.poses[200].position.x, 1e9f);
  ASSERT_TRUE(Zavrin::WriteReplay(Path("bent.json"), bent, error)) << error;
  const GameRun caught = RunGame("replay '" + Path("bent.json") + "'", false, Env(), "zavrin-sim");
  EXPECT_EQ(caught.status, 1) << caught.output;
  EXPECT_NE(caught.output.find("step 201 differs from the recording"), std::string::npos) << caught.output;
  {
    std::ifstream in(Path("race.json"));
    std::stringstream text;
    text << in.rdbuf();
    std::string old = text.str();
    old.replace(old.find("\"format\":1"), 10, "\"format\":0");
    std::ofstream(Path("old.json")) << old;
  }
  const GameRun refused = RunGame("replay '" + Path("old.json") + "'", false, Env(), "zavrin-sim");
  EXPECT_EQ(refused.status, 2) << refused.output;
  EXPECT_NE(refused.output.find(Path("old.json") + ": replay format 0 is older than this game's 1"),
            std::string::npos)
      << refused.output;
}

TEST_F(ReplayE2e, ItsDriveRacesOnAsAGhostOnTheCarsLine) {
  Zavrin::ReplayFile race;
  ASSERT_TRUE(RecordFirstRace(race));
  std::string error;
  // The next race, the throttle 60 frames later, with and without the first drive kept as the best
  // lap (a scripted full lap is too long for this test): the ghost shows ahead of the car.
  const GameRun alone = Drive(Throttle(70), "alone.png", "alone.json");
  ASSERT_EQ(alone.status, 0) << alone.output;
  Zavrin::ReplayFile lap = race;
  lap.lapTime = 60;
  fs::create_directories(dir_ / "data" / "laps");
  ASSERT_TRUE(Zavrin::WriteReplay(
      Zavrin::BestLapPath(Path("data"), "scenes/RaceTrack.json", "templates/cars/Hatchback.json"), lap,
      error))
      << error;
  const GameRun chased = Drive(Throttle(70), "ghost.png", "ghost.json");
  ASSERT_EQ(chased.status, 0) << chased.output;
  EXPECT_NE(chased.output.find("Ghost: the best lap, 60.000 s"), std::string::npos) << chased.output;
  // Neither the ghost nor anything else changed the player's race.
  Zavrin::ReplayFile a, b;
  ASSERT_TRUE(Zavrin::ReadReplay(Path("alone.json"), a, error)) << error;
  ASSERT_TRUE(Zavrin::ReadReplay(Path("ghost.json"), b, error)) << error;
  ASSERT_EQ(a.poses.size(), b.poses.size());
  for (size_t i = 0; i < a.poses.size(); ++i)
    ASSERT_EQ(std::memcmp(&a.poses[i], &b.poses[i], sizeof a.poses[i]), 0) << "step " << i;

  // The pixels the ghost changed, at frames 100 and 200: enough of them, all ahead of the car in
  // the middle of the picture (the chase camera looks along the car's line), none elsewhere.
  for (int frame : {100, 200}) {
    SCOPED_TRACE(frame);
    const Image without = Shot("alone-" + std::to_string(frame) + ".png");
    const Image with = Shot("ghost-" + std::to_string(frame) + ".png");
    ASSERT_GT(with.width, 0);
    ASSERT_EQ(without.width, with.width);
    ASSERT_EQ(without.height, with.height);
    int changed = 0, x0 = with.width, x1 = -1, y0 = with.height, y1 = -1;
    for (int y = 0; y < with.height; ++y)
      for (int x = 0; x < with.width; ++x) {
        const size_t i =
            (static_cast<size_t>(y) * static_cast<size_t>(with.width) + static_cast<size_t>(x)) * 3;
        int d = 0;
        for (size_t c = 0; c < 3; ++c) d += std::abs(static_cast<int>(with.rgb[i + c]) - without.rgb[i + c]);
        if (d <= 30) continue;
        ++changed;
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
    const float w = static_cast<float>(with.width), h = static_cast<float>(with.height);
    EXPECT_GT(changed, 40) << "no ghost to be seen";
    EXPECT_GT(x0 / w, 0.3f);
    EXPECT_LT(x1 / w, 0.7f);
    EXPECT_NEAR((x0 + x1) / 2 / w, 0.5f, 0.1f) << "the ghost is off the car's line";
    EXPECT_GT(y0 / h, 0.3f);
    EXPECT_LT(y1 / h, 0.75f);
  }
}

// F5 is an action of the input map, so a script presses it: mid-race it is refused, the race goes on.
TEST_F(ReplayE2e, AScriptedF5AsksForTheReplayMidRace) {
  const GameRun run = Drive(
      "{\"frame\": 1, \"dt\": 0.02}\n{\"frame\": 30, \"keyDown\": [\"F5\"]}\n"
      "{\"frame\": 32, \"keyUp\": [\"F5\"]}\n{\"frame\": 220, \"end\": true}\n",
      "f5.png", "f5.json");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("Replay: the race is still on"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Replay: the race is saved in " + Path("f5.json")), std::string::npos)
      << run.output;
}

}  // namespace
