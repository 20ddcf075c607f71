// Headless runs of the game: content checks, benches and simulations without a window.
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "engine/assets/AssetPaths.h"
#include "engine/assets/ContentValidator.h"
#include "engine/platform/EngineTypes.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "foundation/GameTypes.h"

int main(int argc, char** argv) {
  CLI::App app{"Zavrin headless simulator"};
  app.require_subcommand(1);

  auto* run = app.add_subcommand("run", "Run the engine loop on an empty scene");
  double seconds = 1.0;
  run->add_option("--seconds", seconds, "Simulated seconds")->check(CLI::PositiveNumber);

  auto* types = app.add_subcommand("types", "List the registered component and record types and their fields");

  auto* validate = app.add_subcommand("validate", "Check content files (all of assets/ by default)");
  std::vector<std::string> validatePaths;
  std::string assetsRoot = engine::AssetPaths::DefaultRoot();
  validate->add_option("paths", validatePaths, "Files or folders to check");
  validate->add_option("--assets", assetsRoot, "The assets folder");

  CLI11_PARSE(app, argc, argv);
  engine::RegisterEngineTypes();
  Zavrin::RegisterGameTypes();

  if (*run) {
    engine::Runtime runtime;
    const double step = engine::Time::FixedDeltaTime();
    const int frames = static_cast<int>(seconds / step + 0.5);
    for (int i = 0; i < frames; ++i) runtime.Frame(step);
    fmt::print("{} frames, {} physics steps, game time {:.3f} s\n", runtime.Stats().frames,
               runtime.Stats().physicsSteps, engine::Time::GameTime());
  }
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
    fmt::print("{} files checked, {} skipped, {} problems\n", validator.FilesChecked(), validator.FilesSkipped(),
               problems);
    return problems == 0 ? 0 : 1;
  }
  return 0;
}
