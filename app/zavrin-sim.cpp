// Headless runs of the game: content checks, benches and simulations without a window.
#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <memory>
#include <string>
#include <vector>

#include "bootstrap/GameSession.h"
#include "engine/assets/AssetPaths.h"
#include "engine/assets/ContentValidator.h"
#include "engine/assets/FileAssetStore.h"
#include "engine/audio/HeadlessAudioBackend.h"
#include "engine/core/AssetStore.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/input/InputSystem.h"
#include "engine/render/HeadlessRenderer.h"
#include "tools/CarPlot.h"
#include "tools/CarTestBench.h"

namespace {

// The game loop without a window: the same scene, input script and systems as the game, with the
// headless renderer (visibility is still computed) and the headless audio backend.
int RunHeadless(const std::string& assetsRoot, const std::string& scene, const std::string& script,
                const std::string& telemetryPath, double seconds) {
  engine::FileAssetStore files(assetsRoot);
  engine::ScopedAssetStore assetScope(files);
  engine::HeadlessRenderer renderer;
  Zavrin::GameSession session(
      assetsRoot, std::make_unique<engine::AudioSystem>(std::make_unique<engine::HeadlessAudioBackend>()));
  engine::InputSystem& input = session.input;
  engine::Runtime& runtime = session.runtime;
  if (!script.empty() && !input.PlayScript(script)) return 2;
  session.AddSystems(renderer);
  std::string error;
  if (!scene.empty() && !Zavrin::LoadSceneFile(scene, runtime, files, error)) {
    fmt::print(stderr, "run: {}\n", error);
    return 2;
  }
  if (!telemetryPath.empty() && !session.StartTelemetry(telemetryPath, error)) {
    fmt::print(stderr, "run: telemetry: {}\n", error);
    return 2;
  }
  const double step = engine::Time::FixedDeltaTime();
  const int frames = static_cast<int>(seconds / step + 0.5);
  for (int i = 0; i < frames || (!script.empty() && !input.ScriptFinished()); ++i)
    runtime.Frame(input.FrameTime(step));
  session.Finish();
  fmt::print("{} frames, {} physics steps, game time {:.3f} s\n", runtime.Stats().frames,
             runtime.Stats().physicsSteps, engine::Time::GameTime());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Zavrin headless simulator"};
  app.require_subcommand(1);

  std::string assetsRoot = engine::AssetPaths::DefaultRoot();
  auto* run = app.add_subcommand("run", "Run the engine loop headless on a scene (an empty one by default)");
  double seconds = 1.0;
  std::string runScene, runScript, runTelemetry;
  run->add_option("--seconds", seconds, "Simulated seconds (a script's own length when it is longer)")
      ->check(CLI::PositiveNumber);
  run->add_option("--scene", runScene, "A scene file in the assets folder");
  run->add_option("--script", runScript, "Replay an input file, frame by frame");
  run->add_option("--telemetry", runTelemetry,
                  "Write the player car's state every physics step to a CSV file");
  run->add_option("--assets", assetsRoot, "The assets folder");

  auto* types =
      app.add_subcommand("types", "List the registered component and record types and their fields");

  auto* validate = app.add_subcommand("validate", "Check content files (all of assets/ by default)");
  std::vector<std::string> validatePaths;
  validate->add_option("paths", validatePaths, "Files or folders to check");
  validate->add_option("--assets", assetsRoot, "The assets folder");

  auto* cartest = app.add_subcommand("cartest", "Drive a car template by script and measure it");
  std::string carTemplate, carScene, carCsv, carPlot;
  bool codeCar = false;
  bool carBoost = false;
  cartest->add_option("template", carTemplate, "The car template, a path in the assets folder");
  cartest->add_flag("--code-car", codeCar, "Drive the bench's own car built in code instead of a template");
  cartest->add_option("--scene", carScene, "A scene to drive in instead of the flat bench ground");
  cartest->add_flag("--boost", carBoost, "Hold the boost button through the full-throttle run");
  cartest->add_option("--csv", carCsv, "Write the figures and the full-throttle trace here");
  cartest->add_option("--plot", carPlot, "Draw speed, RPM and gear of the full-throttle run into this PNG");
  cartest->add_option("--assets", assetsRoot, "The assets folder");

  auto* plot = app.add_subcommand("plot", "Draw the columns of a CSV file with a time column into a PNG");
  std::string plotCsv, plotPng;
  std::vector<std::string> plotColumns{"speed", "rpm", "gear"};
  plot->add_option("csv", plotCsv, "The CSV file")->required();
  plot->add_option("png", plotPng, "The PNG to write")->required();
  plot->add_option("--columns", plotColumns, "The columns to draw, by name")->delimiter(',');

  CLI11_PARSE(app, argc, argv);
  Zavrin::RegisterTypesAndLoadSettings(assetsRoot);
  if (*run) return RunHeadless(assetsRoot, runScene, runScript, runTelemetry, seconds);
  if (*types) {
    for (const engine::TypeInfo* t : engine::TypeRegistry::Global().All()) {
      fmt::print("{}{}{}\n", t->name, t->base ? " : " : "", t->base ? t->base->name : "");
      for (const auto& f : t->fields) fmt::print("  {}\n", f->Name());
    }
  }
  if (*validate) {
    engine::ContentValidator validator(assetsRoot);
    const size_t problems = validator.Run(validatePaths);
    for (const std::string& p : validator.Problems()) fmt::print("{}\n", p);
    for (const std::string& w : validator.Warnings()) fmt::print("warning: {}\n", w);
    fmt::print("{} files checked, {} skipped, {} problems\n", validator.FilesChecked(),
               validator.FilesSkipped(), problems);
    return problems == 0 ? 0 : 1;
  }
  if (*cartest) {
    if (carTemplate.empty() == !codeCar) {
      fmt::print(stderr, "cartest: give a car template or --code-car\n");
      return 2;
    }
    std::unique_ptr<Zavrin::CarBenchCourse> course;
    if (codeCar) {
      course = std::make_unique<Zavrin::CodeCarCourse>();
    } else {
      course = std::make_unique<Zavrin::TemplateCarCourse>(assetsRoot, carTemplate, carScene);
    }
    Zavrin::CarTestBench bench(*course);
    bench.holdBoost = carBoost;
    Zavrin::CarBenchFigures figures;
    if (!bench.Run(figures)) {
      fmt::print(stderr, "cartest: {} cannot be driven (see the log above)\n",
                 codeCar ? std::string("the code-built car") : carTemplate);
      return 1;
    }
    fmt::print("{}", Zavrin::FormatCarBenchReport(figures));
    if (!carCsv.empty() && !Zavrin::WriteCarBenchCsv(figures, carCsv)) return 1;
    if (!carPlot.empty()) {
      Zavrin::PlotData data;
      data.time.reserve(figures.trace.size());
      data.series = {{"speed km/h", {}}, {"rpm", {}}, {"gear", {}}};
      for (const Zavrin::CarBenchSample& s : figures.trace) {
        data.time.push_back(s.time);
        data.series[0].values.push_back(s.speedKmh);
        data.series[1].values.push_back(s.rpm);
        data.series[2].values.push_back(static_cast<float>(s.gear));
      }
      if (!Zavrin::WritePlotPng(data, carPlot)) return 1;
    }
  }
  if (*plot) {
    Zavrin::PlotData data;
    std::string reason;
    if (!Zavrin::ReadPlotCsv(plotCsv, plotColumns, data, reason)) {
      fmt::print(stderr, "plot: {}: {}\n", plotCsv, reason);
      return 1;
    }
    if (!Zavrin::WritePlotPng(data, plotPng)) return 1;
  }
  return 0;
}
