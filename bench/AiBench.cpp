// The computer drivers on the shipped race track: the whole eight-car race step (physics, cars,
// drivers, standings) and the drivers' own share of it, seven racers of the grid and a race driver
// in the player's car, all under way. The parked line-up is taken off the scene, as in
// `zavrin-sim race`. After the start nothing may allocate, Bullet included ("bulletAllocs").
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "ai/RaceAIControl.h"
#include "bootstrap/GameTypes.h"
#include "engine/assets/AssetPaths.h"
#include "engine/assets/FileAssetStore.h"
#include "engine/assets/SceneBuilder.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/platform/EngineTypes.h"
#include "vehicles/CarController.h"

namespace {

struct RaceWorld {
  RaceWorld() : store(engine::AssetPaths::DefaultRoot()), scope(store) {
    engine::RegisterEngineTypes();
    Zavrin::RegisterGameTypes();
    if (!engine::SceneBuilder::LoadFile(runtime.ActiveScene(), store, "scenes/RaceTrack.json")) return;
    runtime.MarkLevelLoaded();
    std::vector<Zavrin::CarController*> cars;
    runtime.ActiveScene().FindObjectsOfType(cars);
    for (Zavrin::CarController* car : cars) {
      if (car->Owner().Name().rfind("Parked ", 0) == 0) {
        car->Owner().SetActive(false);
        continue;
      }
      auto* driver = car->GetComponent<Zavrin::RaceAIControl>();
      if (!driver) driver = car->Owner().AddComponent<Zavrin::RaceAIControl>();
      drivers.push_back(driver);
    }
    // Ten seconds: the field is strung out down the first straight and into the first bends.
    for (int i = 0; i < 500; ++i) runtime.Frame(engine::Time::FixedDeltaTime());
    // Stored, each line of the log is a string made: the measured steps log to nowhere, as the game
    // logs to the console, and only the start's errors are kept.
    if (log->ErrorCount() > 0) firstError = log->Records().front().message;
    log.reset();
    engine::log::SetEcho(false);
  }
  ~RaceWorld() { engine::log::SetEcho(true); }
  bool Ready() const {
    return firstError.empty() && drivers.size() == 8 && drivers.front()->Car() && drivers.front()->Enabled();
  }

  std::optional<engine::LogCapture> log{std::in_place};
  std::string firstError;
  engine::FileAssetStore store;
  engine::ScopedAssetStore scope;
  engine::Runtime runtime;
  std::vector<Zavrin::RaceAIControl*> drivers;
};

// One physics step of the race with everything in it.
void AI_RaceStep(benchmark::State& state) {
  RaceWorld world;
  if (!world.Ready()) {
    state.SkipWithError(world.firstError.empty() ? "the race did not start" : world.firstError.c_str());
    return;
  }
  bench::AllocationScope allocations(true);
  for (auto _ : state) world.runtime.Frame(engine::Time::FixedDeltaTime());
  allocations.Report(state);
  state.counters["per_car"] =
      benchmark::Counter(8, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The eight drivers' own step, the world held still: path lookups, the decision and the probes at
// their real rates (front rays every 0.4 s, flank rays every 0.6 s: every 20th and 30th step).
void AI_RaceDriver(benchmark::State& state) {
  RaceWorld world;
  if (!world.Ready()) {
    state.SkipWithError("the race did not start");
    return;
  }
  const int mainEvery =
      static_cast<int>(world.drivers.front()->MainHitDellayTime() / engine::Time::FixedDeltaTime() + 0.5f);
  const int flankEvery = static_cast<int>(
      world.drivers.front()->AdditionalHitDellayTime() / engine::Time::FixedDeltaTime() + 0.5f);
  long step = 0;
  bench::AllocationScope allocations(true);
  for (auto _ : state) {
    for (Zavrin::RaceAIControl* d : world.drivers) {
      if (step % mainEvery == 0) d->LastMainHitsTime = -1e9;
      if (step % flankEvery == 0) d->LastAdditionalHitsTime = -1e9;
      d->PerPhysicsStep();
    }
    ++step;
  }
  allocations.Report(state, 8);
  state.counters["per_driver"] =
      benchmark::Counter(8, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(AI_RaceStep)->Name("AI/RaceStep/8")->Iterations(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(AI_RaceDriver)->Name("AI/RaceDriver/8")->Iterations(20000)->Unit(benchmark::kMicrosecond);
