// Switching scenes from a car button: the click to the first frame of the race track with its cars,
// loaded in the background behind the loading screen, headless in 0.02 s frames. `frames` counts the
// frames of the switch, `waitFrames` those of them that are the activation wait (0.3 s of game
// time). The scene left is the race track itself after the first switch (as a respawn does), so its
// cars keep running during the load.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bootstrap/GameTypes.h"
#include "engine/assets/AssetPaths.h"
#include "engine/assets/FileAssetStore.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/HeadlessAudioBackend.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/platform/EngineTypes.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/platform/SceneManager.h"
#include "engine/render/HeadlessRenderer.h"
#include "game/Menu.h"
#include "vehicles/CarController.h"

namespace {

void Menu_SwitchToRace(benchmark::State& state) {
  engine::RegisterEngineTypes();
  Zavrin::RegisterGameTypes();
  engine::LogCapture log;
  const std::string assets = engine::AssetPaths::DefaultRoot();
  engine::FileAssetStore store(assets);
  engine::ScopedAssetStore scope(store);
  const std::filesystem::path prefsPath =
      std::filesystem::temp_directory_path() / ("zavrin-menubench-" + std::to_string(::getpid()) + ".json");
  {
    engine::PreferenceStore prefs(prefsPath.string());
    engine::PreferenceStore::SetCurrent(&prefs);
    prefs.SetInt("game", 1);
    prefs.SetInt("car", 0);
    engine::AudioSystem audio(std::make_unique<engine::HeadlessAudioBackend>());
    engine::HeadlessRenderer renderer;
    engine::Runtime runtime;
    runtime.AddSystem(&audio);
    runtime.AddSystem(&renderer);
    engine::SceneManager scenes(runtime, store);
    runtime.AddSystem(&scenes);
    const int race = Menu::kFirstModeScene;
    int frames = 0;
    int switches = 0;
    for (auto _ : state) {
      state.PauseTiming();
      // A fresh menu in a scene of its own, as the car selection would be.
      runtime.BeginConstruction();
      Menu* menu = runtime.ActiveScene().CreateObject("Menu")->AddComponent<Menu>();
      runtime.EndConstruction();
      runtime.Frame(0.02);
      state.ResumeTiming();
      const engine::Ref<Menu> clicked = menu;  // empties when its scene is replaced
      menu->Choose1();
      int n = 0;
      while (n < 1000 && clicked) {
        runtime.Frame(0.02);
        ++n;
      }
      frames += n;
      ++switches;
      state.PauseTiming();
      if (scenes.ActiveSceneBuildIndex() != race ||
          !runtime.ActiveScene().FindObjectOfType<Zavrin::CarController>()) {
        state.SkipWithError("the race track did not come up");
        break;
      }
      state.ResumeTiming();
    }
    state.counters["frames"] = switches ? static_cast<double>(frames) / switches : 0;
    state.counters["waitFrames"] = Menu::kActivationDelay / 0.02;
    engine::PreferenceStore::SetCurrent(nullptr);
    runtime.RemoveSystem(&scenes);
  }
  std::filesystem::remove(prefsPath);
}

}  // namespace

BENCHMARK(Menu_SwitchToRace)
    ->Name("Menu/SwitchToRace/RaceTrack")
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
