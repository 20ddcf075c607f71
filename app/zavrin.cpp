// The game. Until the window lands it runs the engine loop headless on an empty scene for one
// second of simulated time and reports what ran.
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "foundation/GameTypes.h"

int main(int argc, char** argv) {
  CLI::App app{"Zavrin"};
  double seconds = 1.0;
  double frameRate = 60.0;
  app.add_option("--seconds", seconds, "Simulated seconds to run")->check(CLI::PositiveNumber);
  app.add_option("--fps", frameRate, "Frames per second")->check(CLI::PositiveNumber);
  CLI11_PARSE(app, argc, argv);

  Zavrin::RegisterGameTypes();
  engine::Runtime runtime;
  const int frames = static_cast<int>(seconds * frameRate + 0.5);
  for (int i = 0; i < frames; ++i) runtime.Frame(1.0 / frameRate);

  const auto& stats = runtime.Stats();
  fmt::print("zavrin: no window yet; ran the engine loop headless on an empty scene\n");
  fmt::print("zavrin: {} frames, {} physics steps of {:.3f} s, game time {:.3f} s\n", stats.frames,
             stats.physicsSteps, engine::Time::FixedDeltaTime(), engine::Time::GameTime());
  return 0;
}
