// Loading the generated race circuit headless the way a race starts: the scene file and its meshes
// from disk (a fresh asset store each time, so nothing is cached), eight test cars from their
// template on the "Respawn" grid, and the first physics step that builds every collider.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/assets/AssetPaths.h"
#include "engine/assets/FileAssetStore.h"
#include "engine/assets/SceneBuilder.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/platform/EngineTypes.h"
#include "foundation/GameTypes.h"

namespace {

void Content_LoadRaceScene(benchmark::State& state) {
  engine::RegisterEngineTypes();
  Zavrin::RegisterGameTypes();
  engine::LogCapture log;
  engine::Runtime runtime;
  const std::string assets = engine::AssetPaths::DefaultRoot();
  size_t cars = 0;
  for (auto _ : state) {
    engine::FileAssetStore store(assets);
    engine::ScopedAssetStore scope(store);
    engine::Scene& scene = runtime.CreateScene("Race");
    runtime.SetActiveScene(scene);
    engine::SceneBuilder::LoadFile(scene, store, "scenes/RaceTrack.json");
    std::vector<engine::SceneObject*> starts;
    for (size_t i = 0; i < scene.RootCount(); ++i)
      if (scene.RootAt(i)->Tag() == "Respawn") starts.push_back(scene.RootAt(i));
    engine::Template* car = store.Load<engine::Template>("templates/TestCar.json");
    cars = 0;
    for (engine::SceneObject* at : starts)
      if (car && engine::Instantiate(*car, at->Position(), at->Rotation())) ++cars;
    runtime.Frame(engine::Time::FixedDeltaTime());
    state.PauseTiming();
    runtime.UnloadScene(scene);
    state.ResumeTiming();
  }
  state.counters["cars"] = static_cast<double>(cars);
  if (cars != 8) state.SkipWithError("expected eight start positions with a car each");
  if (log.ErrorCount() > 0) state.SkipWithError(log.Records().front().message.c_str());
}

}  // namespace

BENCHMARK(Content_LoadRaceScene)->Name("Content/LoadRaceScene")->Unit(benchmark::kMillisecond);
