// One frame of the game while the player drives the race track: input from a script holding the
// throttle, the player's car, the seven racers of the grid and eight parked cars simulated, the
// camera rig following, the frame built for the (headless) renderer, audio updated. After the car
// is under way nothing may allocate.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "AllocationCounter.h"
#include "bootstrap/GameTypes.h"
#include "engine/assets/AssetPaths.h"
#include "engine/assets/FileAssetStore.h"
#include "engine/assets/SceneBuilder.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/HeadlessAudioBackend.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/InputMap.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/EngineTypes.h"
#include "engine/render/HeadlessRenderer.h"
#include "game/GameController.h"

namespace {

void Game_DriveFrame(benchmark::State& state) {
  engine::RegisterEngineTypes();
  Zavrin::RegisterGameTypes();
  engine::LogCapture log;
  const std::string assets = engine::AssetPaths::DefaultRoot();
  engine::FileAssetStore store(assets);
  engine::ScopedAssetStore scope(store);
  engine::InputSystem input(engine::InputMap::Load(assets + "/input.json"));
  // Throttle from the first frame for as long as the benchmark runs.
  input.PlayScriptText(
      "{\"frame\": 1, \"dt\": 0.02, \"keyDown\": [\"UpArrow\"]}\n{\"frame\": 100000000, \"end\": true}\n");
  engine::AudioSystem audio(std::make_unique<engine::HeadlessAudioBackend>());
  engine::HeadlessRenderer renderer;
  engine::Runtime runtime;
  runtime.AddSystem(&input);
  runtime.AddSystem(&audio);
  runtime.AddSystem(&renderer);
  if (!engine::SceneBuilder::LoadFile(runtime.ActiveScene(), store, "scenes/RaceTrack.json")) {
    state.SkipWithError("the race track did not load");
    return;
  }
  runtime.MarkLevelLoaded();
  for (int i = 0; i < 200; ++i) runtime.Frame(input.FrameTime(0.02));  // 4 s: under way, in second gear
  const Zavrin::GameController* game = runtime.FindObjectOfType<Zavrin::GameController>();
  const Zavrin::CarController* car = game ? game->PlayerCar1() : nullptr;
  if (!car || car->CurrentSpeed() < 5) {
    state.SkipWithError("the player's car is not driving");
    return;
  }
  bench::AllocationScope allocations;
  for (auto _ : state) runtime.Frame(input.FrameTime(0.02));
  allocations.Report(state);
  state.counters["kmh"] = car->SpeedInHour();
  if (log.ErrorCount() > 0) state.SkipWithError(log.Records().front().message.c_str());
}

}  // namespace

// Each iteration is a frame of 0.02 s; 500 of them are 10 s down the start straight, up through the gears.
BENCHMARK(Game_DriveFrame)->Name("Game/DriveFrame/RaceTrack")->Iterations(500)->Unit(benchmark::kMicrosecond);
