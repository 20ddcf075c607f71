// Three laps of the shipped race track, headless with real physics: the seven racers of the grid and
// a race driver in the player's car. Every car finishes, at lap times a believable field would do;
// places change after the start; no car stays stuck longer than its recovery allows; and the same
// seed gives the same race bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ai/RaceAIControl.h"
#include "ai/RaceStandings.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "support/ShippedContent.h"
#include "vehicles/CarController.h"

namespace {

struct RaceResult {
  bool loaded = false;
  bool finished = false;
  float length = 0;
  std::vector<std::string> names;
  std::vector<std::vector<float>> lapTimes;
  int changesAfterStart = 0;
  double longestStuck = 0;
  std::string stuckCar;
  uint64_t hash = 1469598103934665603ull;
  int errors = 0;
  size_t sceneField = 0;
};

void Mix(uint64_t& h, float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  h = (h ^ bits) * 1099511628211ull;
}

RaceResult Race(uint64_t seed) {
  RaceResult r;
  test::ShippedContent shipped;
  engine::Random::Simulation().Seed(seed);
  if (!shipped.Load("scenes/RaceTrack.json")) return r;
  r.loaded = true;
  test::SceneTestContext& ctx = shipped.ctx;
  engine::Scene& scene = ctx.Scene();
  auto* standings = scene.FindObjectOfType<Zavrin::RaceStandings>();
  if (!standings) return r;
  // The scene names the field itself, the parked line-up left out; the test keeps its own list of
  // the same cars in a known order.
  r.sceneField = standings->Cars.size() + standings->SpawnPoints.size();
  standings->Cars.clear();
  standings->SpawnPoints.clear();
  std::vector<Zavrin::CarController*> cars;
  for (const char* name : {"Player Car", "Racer Saloon", "Racer Pickup", "Racer Van", "Racer HotHatch",
                           "Racer Coupe", "Racer MuscleCar", "Racer Supercar"}) {
    // The player's car is the one spawned at the pole (car 1 without a preference store).
    engine::SceneObject* o = scene.Find(std::string(name) == "Player Car" ? "Spawn Point/Hatchback" : name);
    if (!o) return r;
    auto* car = o->GetComponent<Zavrin::CarController>();
    if (std::string(name) == "Player Car") o->AddComponent<Zavrin::RaceAIControl>();
    cars.push_back(car);
    standings->Cars.emplace_back(car);
    r.names.push_back(name);
  }
  std::vector<double> stuck(cars.size(), 0);
  int changesAtTen = -1;
  const float step = engine::Time::FixedDeltaTime();
  for (int i = 0; i < 400 / step; ++i) {
    ctx.Step();
    if (standings->AllFinished()) break;
    if (changesAtTen < 0 && standings->RaceTime() >= 10) changesAtTen = standings->PositionChanges();
    for (size_t c = 0; c < cars.size(); ++c) {
      if (standings->Standings()[c].Finished) continue;
      stuck[c] = cars[c]->CurrentSpeed() < 1 ? stuck[c] + step : 0;
      // The start, engines starting from cold, is not being stuck.
      if (standings->RaceTime() > 3 && stuck[c] > r.longestStuck) {
        r.longestStuck = stuck[c];
        r.stuckCar = r.names[c];
      }
    }
  }
  r.finished = standings->AllFinished();
  r.length = Zavrin::AIPath::FirstPath() ? Zavrin::AIPath::FirstPath()->Length() : 0;
  r.changesAfterStart = standings->PositionChanges() - std::max(changesAtTen, 0);
  for (const auto& s : standings->Standings()) r.lapTimes.push_back(s.LapTimes);
  for (Zavrin::CarController* car : cars) {
    const engine::Vector3 p = car->Owner().Position();
    const engine::Quaternion q = car->Owner().Rotation();
    for (float v : {p.x, p.y, p.z, q.x, q.y, q.z, q.w, car->CurrentSpeed(), car->EngineRPM()}) Mix(r.hash, v);
  }
  r.errors = ctx.log.ErrorCount();
  return r;
}

TEST(RaceScenario, EightDriversFinishThreeLapsAndRaceEachOther) {
  const RaceResult r = Race(7);
  ASSERT_TRUE(r.loaded);
  EXPECT_EQ(r.errors, 0);
  EXPECT_EQ(r.sceneField, 8u) << "the scene's standings count the player's spawn point and the seven racers";
  ASSERT_TRUE(r.finished) << "every car finishes three laps within 400 s";
  ASSERT_GT(r.length, 2000);
  std::vector<float> flying;
  for (size_t c = 0; c < r.lapTimes.size(); ++c) {
    SCOPED_TRACE(r.names[c]);
    ASSERT_EQ(r.lapTimes[c].size(), 3u);
    flying.push_back(r.lapTimes[c][1]);
    flying.push_back(r.lapTimes[c][2]);
    // The first lap starts from rest behind the line: not much quicker than a flying one (a flying
    // lap may lose a few seconds in a tussle), not absurdly slower.
    const float flyingMean = (r.lapTimes[c][1] + r.lapTimes[c][2]) / 2;
    EXPECT_GT(r.lapTimes[c][0], flyingMean * 0.9f);
    EXPECT_LT(r.lapTimes[c][0], flyingMean * 1.4f);
  }
  const auto [fastest, slowest] = std::minmax_element(flying.begin(), flying.end());
  float mean = 0;
  for (float t : flying) mean += t / static_cast<float>(flying.size());
  // A field of road cars round a 2.3 km circuit: a mean speed between 70 and 150 km/h, and the
  // slowest flying lap within 35 % of the fastest.
  EXPECT_GT(r.length / mean, 70 / 3.6f) << "mean flying lap " << mean << " s";
  EXPECT_LT(r.length / mean, 150 / 3.6f) << "mean flying lap " << mean << " s";
  EXPECT_LT(*slowest / *fastest, 1.35f) << *fastest << " .. " << *slowest << " s";
  EXPECT_GE(r.changesAfterStart, 1) << "nobody overtook after the first ten seconds";
  // Stuck: 2 s before reversing, 2 s of reversing, 2 s more before a reset.
  EXPECT_LT(r.longestStuck, 7.0) << r.stuckCar;
}

TEST(RaceScenario, TheSameSeedRunsTheSameRace) {
  const RaceResult a = Race(11), b = Race(11);
  ASSERT_TRUE(a.finished && b.finished);
  EXPECT_EQ(a.hash, b.hash);
  EXPECT_EQ(a.lapTimes, b.lapTimes);
}

}  // namespace
