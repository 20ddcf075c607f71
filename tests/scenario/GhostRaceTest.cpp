// The best lap and its ghost on the shipped race track, headless with real physics: a race driver in
// the player's car drives two laps, the faster kept in the data folder; the next race shows it as a
// ghost that follows the recorded poses step by step, from the start of each of the player's laps,
// is seen through, collides with nothing, is not in the standings, and leaves the race bit for bit
// as it was without it. A damaged best lap is reported and the race goes on without a ghost.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ai/RaceAIControl.h"
#include "ai/RaceStandings.h"
#include "bootstrap/RaceReplay.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/MeshRenderer.h"
#include "game/BestLaps.h"
#include "support/ShippedContent.h"
#include "vehicles/CarController.h"

namespace {

namespace fs = std::filesystem;

const std::string kTrack = "scenes/RaceTrack.json";
const std::string kCar = "templates/cars/Hatchback.json";

bool SamePose(const Zavrin::ReplayPose& a, const Zavrin::ReplayPose& b) {
  return std::memcmp(&a.position, &b.position, sizeof a.position) == 0 &&
         std::memcmp(&a.rotation, &b.rotation, sizeof a.rotation) == 0;
}

// One race of the shipped track with a race driver in the player's car, recorded with its best
// laps kept in `folder`.
struct Race {
  test::ShippedContent shipped;
  Zavrin::RaceReplay replay;
  Zavrin::RaceStandings* standings = nullptr;
  Zavrin::CarController* player = nullptr;
  std::string error;

  explicit Race(const std::string& folder) {
    engine::Random::Simulation().Seed(7);
    if (!shipped.Load(kTrack)) return;
    standings = shipped.ctx.Scene().FindObjectOfType<Zavrin::RaceStandings>();
    engine::SceneObject* car = shipped.ctx.Scene().Find("Spawn Point/Hatchback");
    if (!standings || !car) return;
    player = car->GetComponent<Zavrin::CarController>();
    car->AddComponent<Zavrin::RaceAIControl>();
    shipped.ctx.Step();  // the start: the drivers and the standings take their places
    Zavrin::RaceReplay::Options o;
    o.track = kTrack;
    o.car = kCar;
    o.seed = 7;
    o.dataFolder = folder;
    if (!replay.Attach(shipped.ctx.runtime, o, error)) standings = nullptr;
  }
  const Zavrin::RaceStandings::Standing& Mine() const { return standings->Standings()[0]; }
  // Steps until the player's car has done `laps` laps (at most 200 s a lap).
  bool StepToLap(int laps) {
    for (int i = 0; i < 200 / engine::Time::FixedDeltaTime() * laps && Mine().LapsDone < laps; ++i)
      shipped.ctx.Step();
    return Mine().LapsDone >= laps;
  }
};

class GhostRace : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = (fs::path(::testing::TempDir()) / ("zavrin-ghost-" + std::to_string(::getpid()))).string();
    fs::remove_all(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  std::string folder_;
};

TEST_F(GhostRace, TheBestLapIsKeptAndRacesAsAGhostThatTouchesNothing) {
  const std::string lapFile = Zavrin::BestLapPath(folder_, kTrack, kCar);
  // A best lap that does not read: reported, no ghost, and the new lap takes its place.
  fs::create_directories(fs::path(lapFile).parent_path());
  std::ofstream(lapFile) << "{\"format\": 1, \"track\": \"scenes/RaceT";

  std::vector<Zavrin::ReplayPose> first;
  std::vector<float> lapTimes;
  size_t secondLapStart = 0;
  {
    Race race(folder_);
    ASSERT_TRUE(race.standings) << race.error;
    EXPECT_TRUE(race.shipped.ctx.log.Contains("Ghost: " + lapFile + ": truncated or damaged"));
    EXPECT_TRUE(race.shipped.ctx.log.Contains("racing without a ghost"));
    ASSERT_TRUE(race.replay.Ghost());
    EXPECT_FALSE(race.replay.Ghost()->HasLap());
    ASSERT_TRUE(race.StepToLap(1));
    race.shipped.ctx.Step();  // the recorder may see the lap a step after the standings do
    EXPECT_EQ(race.replay.Recorder()->LapsKept(), 1);
    secondLapStart = race.replay.Recorder()->Poses().size() - 1;
    ASSERT_TRUE(race.StepToLap(2));
    race.shipped.ctx.Step();
    lapTimes = race.Mine().LapTimes;
    // The flying lap beats the one from the grid: it is kept over it.
    ASSERT_LT(lapTimes[1], lapTimes[0]);
    EXPECT_EQ(race.replay.Recorder()->LapsKept(), 2);
    EXPECT_EQ(race.replay.Ghost()->Shown(), -1) << "no lap, no ghost";
    first = race.replay.Recorder()->Poses();
  }
  Zavrin::ReplayFile kept;
  std::string error;
  ASSERT_TRUE(Zavrin::ReadReplay(lapFile, kTrack, kCar, kept, error)) << error;
  EXPECT_EQ(kept.lapTime, lapTimes[1]);
  EXPECT_EQ(kept.seed, 7u);
  // The lap's poses are the second lap's steps of the race, one per step.
  const float dt = engine::Time::FixedDeltaTime();
  EXPECT_NEAR(static_cast<double>(kept.poses.size()), lapTimes[1] / dt, 2.0);
  ASSERT_LE(secondLapStart + kept.poses.size(), first.size());
  for (size_t i = 0; i < kept.poses.size(); i += 97)
    ASSERT_TRUE(SamePose(kept.poses[i], first[secondLapStart + i])) << i;

  Race race(folder_);
  ASSERT_TRUE(race.standings) << race.error;
  Zavrin::GhostCar* ghost = race.replay.Ghost();
  ASSERT_TRUE(ghost && ghost->HasLap());
  EXPECT_TRUE(race.shipped.ctx.log.Contains("Ghost: the best lap"));
  engine::SceneObject& look = ghost->Owner();
  // Seen through, colliding with nothing, no body, no place in the race.
  std::vector<engine::Collider*> colliders;
  look.GetComponentsInChildren(colliders, true);
  std::vector<engine::RigidBody*> bodies;
  look.GetComponentsInChildren(bodies, true);
  EXPECT_TRUE(colliders.empty());
  EXPECT_TRUE(bodies.empty());
  std::vector<engine::MeshRenderer*> renderers;
  look.GetComponentsInChildren(renderers, true);
  ASSERT_GT(renderers.size(), 4u);
  for (const engine::MeshRenderer* r : renderers) {
    ASSERT_FALSE(r->materials.empty());
    for (const auto& m : r->materials) {
      ASSERT_TRUE(m.Get());
      EXPECT_TRUE(m->transparent);
      EXPECT_LT(m->baseColor.a, 0.5f);
    }
  }
  EXPECT_EQ(race.standings->Standings().size(), 8u);
  for (const auto& s : race.standings->Standings()) EXPECT_NE(&s.Car->Owner(), &look);

  // The ghost drives the lap: its pose at each step is the recorded one, from the lap's start.
  for (int i = 0; i < 1500; ++i) {
    race.shipped.ctx.Step();
    ASSERT_GE(ghost->Shown(), 0);
    ASSERT_TRUE(
        SamePose({look.Position(), look.Rotation()}, kept.poses[static_cast<size_t>(ghost->Shown())]));
  }
  EXPECT_EQ(ghost->Shown(), 1499);
  EXPECT_GT((look.Position() - kept.poses[0].position).Magnitude(), 100) << "the ghost went down the track";

  // And the race is the one it was without a ghost, bit for bit.
  const std::vector<Zavrin::ReplayPose>& now = race.replay.Recorder()->Poses();
  ASSERT_GE(first.size(), now.size());
  for (size_t i = 0; i < now.size(); ++i) ASSERT_TRUE(SamePose(now[i], first[i])) << "step " << i;

  // A new lap: the ghost starts the best lap again (the lap from the grid is slower: not kept).
  ASSERT_TRUE(race.StepToLap(1));
  race.shipped.ctx.Step();
  race.shipped.ctx.Step();
  EXPECT_GE(ghost->Shown(), 0);
  EXPECT_LE(ghost->Shown(), 2);
  EXPECT_EQ(race.replay.Recorder()->LapsKept(), 0);
  EXPECT_TRUE(race.shipped.ctx.log.Contains("is not faster than the best lap"));
}

}  // namespace
