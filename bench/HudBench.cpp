// The dashboard and the touch panel in a real frame: the race track with the player driving, the
// player template as shipped (desktop: input, camera and dashboard; phone: the same and the touch
// panel with a finger on the throttle and one turning the on-screen wheel), the frame built for the
// headless renderer. Speed, gear, tachometer and its colour bands move. UI/Hud/Frame/NoHud is the
// same frame with the dashboard switched off: the difference is the dashboard's cost. Reports heap
// allocations per frame ("allocs", 0: text updates included) and the UI's draw calls and vertices.
// The computer racers are taken out of the scene: their effects warming up are not the HUD's.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "ai/RaceAIControl.h"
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
#include "engine/platform/Application.h"
#include "engine/platform/EngineTypes.h"
#include "engine/render/HeadlessRenderer.h"
#include "engine/ui/UiWorld.h"
#include "game/GameController.h"
#include "ui/CarStateUI.h"
#include "ui/MobileUI.h"

namespace {

enum class Panel { Desktop, DesktopWithoutHud, Mobile };

// Throttle held for as long as the benchmark runs: the key on a desktop; on a phone a finger on the
// throttle and another circling the steering wheel's centre slowly (the wheel scheme is chosen).
std::string Script(Panel panel) {
  if (panel != Panel::Mobile)
    return "{\"frame\": 1, \"dt\": 0.02, \"keyDown\": [\"UpArrow\"]}\n{\"frame\": 100000000, \"end\": "
           "true}\n";
  // The throttle finger lands once the scheme is chosen (frame 1 sets it up).
  std::string s =
      "{\"frame\": 1, \"dt\": 0.02}\n{\"frame\": 3, \"touches\": [{\"id\": 0, \"pos\": [1170, 130]}]}\n";
  // Around (180, 180) at 60 px, a step every frame, back and forth across the top: 9 degrees each
  // way, a gentle weave that stays on the straight (a wider one ends in the barriers, and the crash's
  // damage and loose panels would be counted against the panel).
  for (int f = 4; f < 4000; ++f) {
    const float a = 0.15f * std::sin(0.02f * static_cast<float>(f));
    s += "{\"frame\": " + std::to_string(f) + ", \"touches\": [{\"id\": 1, \"pos\": [" +
         std::to_string(180 + 60 * std::sin(a)) + ", " + std::to_string(180 + 60 * std::cos(a)) + "]}]}\n";
  }
  return s + "{\"frame\": 100000000, \"end\": true}\n";
}

void RunHud(benchmark::State& state, Panel panel) {
  engine::RegisterEngineTypes();
  Zavrin::RegisterGameTypes();
  engine::LogCapture log;
  engine::Application::SetMobilePlatform(panel == Panel::Mobile);
  engine::Application::SetScreenSize(1280, 720);
  engine::UiWorld::SetScreenSize(1280, 720);
  const std::string assets = engine::AssetPaths::DefaultRoot();
  engine::FileAssetStore store(assets);
  engine::ScopedAssetStore scope(store);
  engine::InputSystem input(engine::InputMap::Load(assets + "/input.json"));
  input.SetScreenSize(1280, 720);
  input.PlayScriptText(Script(panel));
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
  // The computer racers go: their skid marks filling their trail pools and their bumps into the
  // player would be counted against the dashboard. The player drives the start straight alone.
  std::vector<Zavrin::RaceAIControl*> racers;
  runtime.FindObjectsOfType(racers);
  for (Zavrin::RaceAIControl* racer : racers) runtime.DestroyImmediate(&racer->Owner().Root());
  runtime.MarkLevelLoaded();
  runtime.Frame(input.FrameTime(0.02));
  Zavrin::CarStateUI* hud = runtime.FindObjectOfType<Zavrin::CarStateUI>();
  if (!hud || !hud->IsInitialized()) {
    state.SkipWithError("no dashboard bound to the player's car");
    return;
  }
  if (panel == Panel::Mobile) {
    // The steering-wheel scheme, as the player would pick it with the switch button.
    if (auto* mobile = runtime.FindObjectOfType<Zavrin::UI::MobileUI>()) mobile->SelectControl(1);
  }
  if (panel == Panel::DesktopWithoutHud) hud->Owner().SetActive(false);
  for (int i = 0; i < 200; ++i) runtime.Frame(input.FrameTime(0.02));  // under way, text buffers grown
  const Zavrin::GameController* game = runtime.FindObjectOfType<Zavrin::GameController>();
  const Zavrin::CarController* car = game ? game->PlayerCar1() : nullptr;
  if (!car || car->CurrentSpeed() < 3) {
    state.SkipWithError("the player's car is not driving");
    return;
  }
  bench::AllocationScope allocations;
  for (auto _ : state) runtime.Frame(input.FrameTime(0.02));
  allocations.Report(state);
  state.counters["drawCalls"] = renderer.Stats().uiDrawCalls;
  state.counters["vertices"] = renderer.Stats().uiVertices;
  state.counters["kmh"] = car->SpeedInHour();
  if (log.ErrorCount() > 0) state.SkipWithError(log.Records().front().message.c_str());
  engine::Application::SetMobilePlatform(false);
  engine::Application::SetScreenSize(0, 0);
  engine::UiWorld::SetScreenSize(0, 0);
}

void UI_Hud_Frame(benchmark::State& state) { RunHud(state, Panel::Desktop); }
void UI_Hud_FrameNoHud(benchmark::State& state) { RunHud(state, Panel::DesktopWithoutHud); }
void UI_Hud_FrameMobile(benchmark::State& state) { RunHud(state, Panel::Mobile); }

}  // namespace

// Each iteration is a frame of 0.02 s down the start straight, up through the gears.
BENCHMARK(UI_Hud_Frame)->Name("UI/Hud/Frame")->Iterations(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(UI_Hud_FrameNoHud)->Name("UI/Hud/Frame/NoHud")->Iterations(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(UI_Hud_FrameMobile)->Name("UI/Hud/Frame/Mobile")->Iterations(500)->Unit(benchmark::kMicrosecond);
