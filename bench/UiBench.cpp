// The CPU side of a frame of screen-space UI: a dashboard canvas of 60 elements (ten cards of a
// panel, a title, a radial gauge, a readout, a button and its caption) whose gauges move and whose
// first readout changes every frame while the mouse sweeps over the buttons: event system (hit
// tests, enter/exit, tint changes), layout, geometry of what changed and the joined draw list.
// Reports heap allocations per frame ("allocs"): 0 in steady state. UI/FrameIdle is the same
// dashboard with nothing changing.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <vector>

#include "AllocationCounter.h"
#include "engine/core/AssetStore.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Application.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiWorld.h"

namespace {

engine::SceneObject* Element(engine::Scene& scene, const char* name, engine::SceneObject* parent,
                             engine::Vector2 anchor, engine::Vector2 position, engine::Vector2 size) {
  engine::SceneObject* o = scene.CreateObject(name, parent);
  o->AddComponent<engine::RectTransform>()->SetAnchored(anchor, anchor, position, size);
  return o;
}

// `animate`: gauges, a readout and the mouse change every frame; else nothing does (the cost of a
// quiet frame: the walk that finds nothing changed).
void RunDashboard(benchmark::State& state, bool animate) {
  const int cards = static_cast<int>(state.range(0)) / 6;
  engine::MemoryAssetStore assets;
  engine::ScopedAssetStore scope(assets);
  engine::Runtime runtime;
  engine::Scene& scene = runtime.ActiveScene();
  engine::Application::SetScreenSize(1280, 720);
  engine::SceneObject* root = scene.CreateObject("Canvas");
  root->AddComponent<engine::RectTransform>();
  root->AddComponent<engine::Canvas>()->referenceResolution = {1280.0f, 720.0f};
  engine::EventSystem* events = scene.CreateObject("EventSystem")->AddComponent<engine::EventSystem>();

  std::vector<engine::Image*> gauges;
  std::vector<engine::Text*> readouts;
  int clicks = 0;
  for (int i = 0; i < cards; ++i) {
    const engine::Vector2 at{20.0f + 250.0f * static_cast<float>(i % 5),
                             -20.0f - 340.0f * static_cast<float>(i / 5)};
    engine::SceneObject* card = Element(scene, "Card", root, {0, 1}, at, {230, 320});
    card->GetComponent<engine::RectTransform>()->pivot = {0, 1};
    card->AddComponent<engine::Image>()->color = {0.1f, 0.1f, 0.15f, 0.9f};
    engine::SceneObject* title = Element(scene, "Title", card, {0.5f, 1}, {0, -20}, {200, 30});
    title->AddComponent<engine::Text>()->text = "Engine temperature";
    engine::Image* gauge =
        Element(scene, "Gauge", card, {0.5f, 0.5f}, {0, 20}, {140, 140})->AddComponent<engine::Image>();
    gauge->fillMethod = engine::FillMethod::Radial360;
    gauges.push_back(gauge);
    engine::Text* readout =
        Element(scene, "Readout", card, {0.5f, 0.5f}, {0, 20}, {120, 40})->AddComponent<engine::Text>();
    readout->text = "000";
    readouts.push_back(readout);
    engine::SceneObject* button = Element(scene, "Button", card, {0.5f, 0}, {0, 40}, {180, 44});
    button->AddComponent<engine::Image>();
    button->AddComponent<engine::Button>()->onClick.Add([&clicks] { ++clicks; });
    engine::SceneObject* caption = Element(scene, "Caption", button, {0.5f, 0.5f}, {0, 0}, {170, 40});
    caption->AddComponent<engine::Text>()->text = "Reset";
  }

  engine::UiWorld& ui = engine::UiWorld::Get();
  std::array<char, 16> digits{};
  int frame = 0;
  const auto step = [&] {
    if (animate) ++frame;
    // The mouse sweeps along the first row of buttons (they span y 398..442), pressing now and then.
    engine::PointerInput mouse;
    mouse.position = {20.0f + static_cast<float>((frame * 7) % 1240), 400.0f};
    mouse.held = (frame / 30) % 2 == 1;
    mouse.pressed = frame % 60 == 30;
    mouse.released = animate && frame % 60 == 0;
    events->Process(&mouse, 1);
    for (size_t g = 0; g < gauges.size(); ++g)
      gauges[g]->fillAmount =
          0.5f + 0.5f * engine::Mathf::Sin(0.05f * static_cast<float>(frame + static_cast<int>(g)));
    std::snprintf(digits.data(), digits.size(), "%03d", frame % 1000);
    readouts[0]->text.assign(digits.data());
    benchmark::DoNotOptimize(ui.BuildUiDrawList(1280, 720));
  };
  for (int i = 0; i < 120; ++i) step();  // font atlas, buffers and pointer slots settle

  bench::AllocationScope allocations;
  for (auto _ : state) step();
  allocations.Report(state);
  const engine::UiDrawList* list = ui.BuildUiDrawList(1280, 720);
  state.counters["drawCalls"] = static_cast<double>(list ? list->batches.size() : 0);
  state.counters["vertices"] = static_cast<double>(list ? list->vertices.size() : 0);
  benchmark::DoNotOptimize(clicks);
  engine::Application::SetScreenSize(0, 0);
}

void UI_Frame(benchmark::State& state) { RunDashboard(state, true); }
void UI_FrameIdle(benchmark::State& state) { RunDashboard(state, false); }

}  // namespace

BENCHMARK(UI_Frame)->Name("UI/Frame")->Arg(60)->Unit(benchmark::kMicrosecond);
BENCHMARK(UI_FrameIdle)->Name("UI/FrameIdle")->Arg(60)->Unit(benchmark::kMicrosecond);
