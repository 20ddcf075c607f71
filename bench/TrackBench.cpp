// Loading the race circuit headless the way a race starts: the scene file with its meshes and its
// cars (the player's on pole and the eight of the line-up parked) from disk, a fresh asset store each
// time so nothing is cached, and the first frame, which builds every collider and sets up the player.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "bootstrap/GameTypes.h"
#include "engine/assets/AssetPaths.h"
#include "engine/assets/FileAssetStore.h"
#include "engine/assets/QualitySettings.h"
#include "engine/assets/SceneBuilder.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/platform/EngineTypes.h"
#include "engine/render/HeadlessRenderer.h"
#include "vehicles/CarController.h"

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
    runtime.Frame(engine::Time::FixedDeltaTime());
    state.PauseTiming();
    std::vector<Zavrin::CarController*> found;
    scene.FindObjectsOfType(found);
    cars = found.size();
    runtime.UnloadScene(scene);
    state.ResumeTiming();
  }
  state.counters["cars"] = static_cast<double>(cars);
  if (cars != 9) state.SkipWithError("expected the player's car and eight parked ones");
  if (log.ErrorCount() > 0) state.SkipWithError(log.Records().front().message.c_str());
}

// One frame of the race circuit from the player's chase camera on the grid, the CPU side through the
// headless backend, at quality level `state.range(0)` of assets/settings/quality.json: the draw
// calls a phone's driver would see (the scenery's repeated trees and tyre walls come instanced).
void Render_RaceTrackFrame(benchmark::State& state) {
  engine::RegisterEngineTypes();
  Zavrin::RegisterGameTypes();
  engine::LogCapture log;
  engine::QualitySettings::LoadDefault();
  const int level = static_cast<int>(state.range(0));
  engine::QualitySettings::SetLevel(level);
  engine::Runtime runtime;
  engine::FileAssetStore store(engine::AssetPaths::DefaultRoot());
  engine::ScopedAssetStore scope(store);
  engine::HeadlessRenderer renderer(1280, 720);
  engine::Scene& scene = runtime.CreateScene("Race");
  runtime.SetActiveScene(scene);
  engine::SceneBuilder::LoadFile(scene, store, "scenes/RaceTrack.json");
  for (int i = 0; i < 30; ++i) {
    runtime.Frame(engine::Time::FixedDeltaTime());
    renderer.Render();
  }
  bench::AllocationScope allocations;
  for (auto _ : state) renderer.Render();
  allocations.Report(state);
  const engine::RenderStats& s = renderer.Stats();
  state.SetLabel(engine::QualitySettings::CurrentName());
  state.counters["drawCalls"] = s.drawCalls;
  state.counters["shadowDrawCalls"] = s.shadowDrawCalls;
  state.counters["instances"] = s.instances;
  state.counters["renderers"] = s.renderers;
  state.counters["visible"] = s.visibleRenderers;
  if (log.ErrorCount() > 0) state.SkipWithError(log.Records().front().message.c_str());
  engine::QualitySettings::UseBuiltIn();
}

}  // namespace

BENCHMARK(Render_RaceTrackFrame)
    ->Name("Render/RaceTrackFrame")
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(Content_LoadRaceScene)->Name("Content/LoadRaceScene")->Unit(benchmark::kMillisecond);
