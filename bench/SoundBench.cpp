// The sound of a race, per frame: eight cars' sound components (tyres, scrapes, engine blend, turbo,
// boost, wind) and the mixer's update, on the race track once the player's car is under way. Headless
// and through OpenAL (writing to a wave file). Nothing may allocate.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "bootstrap/GameTypes.h"
#include "effects/VehicleSFX.h"
#include "engine/assets/AssetPaths.h"
#include "engine/assets/FileAssetStore.h"
#include "engine/assets/SceneBuilder.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/HeadlessAudioBackend.h"
#include "engine/audio/OpenALAudioBackend.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/InputMap.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/EngineTypes.h"
#include "engine/render/HeadlessRenderer.h"

namespace {

void Audio_CarSounds(benchmark::State& state, std::unique_ptr<engine::AudioBackend> backend) {
  engine::RegisterEngineTypes();
  Zavrin::RegisterGameTypes();
  engine::LogCapture log;
  const std::string assets = engine::AssetPaths::DefaultRoot();
  engine::FileAssetStore store(assets);
  engine::ScopedAssetStore scope(store);
  engine::InputSystem input(engine::InputMap::Load(assets + "/input.json"));
  input.PlayScriptText(
      "{\"frame\": 1, \"dt\": 0.02, \"keyDown\": [\"UpArrow\"]}\n{\"frame\": 100000000, \"end\": true}\n");
  engine::AudioSystem audio(std::move(backend));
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
  for (int i = 0; i < 200; ++i) runtime.Frame(input.FrameTime(0.02));  // under way, every loop started
  std::vector<Zavrin::VehicleSFX*> sounds;
  runtime.ActiveScene().FindObjectsOfType(sounds);
  const size_t cars = static_cast<size_t>(state.range(0));
  if (sounds.size() < cars) {
    state.SkipWithError("fewer cars with sound on the track than asked for");
    return;
  }
  sounds.resize(cars);
  bench::AllocationScope allocations;
  for (auto _ : state) {
    for (Zavrin::VehicleSFX* s : sounds) s->PerFrame();
    audio.UpdateAudio();
  }
  allocations.Report(state);
  state.counters["voices"] = audio.VoicesInUse();
  if (log.ErrorCount() > 0) state.SkipWithError(log.Records().front().message.c_str());
}

void Audio_CarSoundsHeadless(benchmark::State& state) {
  Audio_CarSounds(state, std::make_unique<engine::HeadlessAudioBackend>(64));
}

// OpenAL reads its configuration once, at its first use in the process: point it at a wave file
// before that.
void Audio_CarSoundsOpenAL(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path();
  const auto conf = dir / ("zavrin-bench-sound-" + std::to_string(getpid()) + ".conf");
  const auto wav = dir / ("zavrin-bench-sound-" + std::to_string(getpid()) + ".wav");
  std::ofstream(conf) << "[general]\ndrivers = wave\n[wave]\nfile = " << wav.string() << "\n";
  setenv("ALSOFT_CONF", conf.c_str(), 1);
  setenv("ALSOFT_DRIVERS", "wave", 1);
  std::string error;
  auto backend = engine::OpenALAudioBackend::Open(error);
  if (!backend) {
    state.SkipWithError(error.c_str());
  } else {
    Audio_CarSounds(state, std::move(backend));
  }
  std::filesystem::remove(conf);
  std::filesystem::remove(wav);
}

}  // namespace

BENCHMARK(Audio_CarSoundsHeadless)->Name("Audio/CarSounds")->Arg(8)->Unit(benchmark::kMicrosecond);
BENCHMARK(Audio_CarSoundsOpenAL)->Name("Audio/CarSounds/OpenAL")->Arg(8)->Unit(benchmark::kMicrosecond);
