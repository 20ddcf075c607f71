// Headless runs of the game: content checks, benches and simulations without a window.
#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ai/RaceAIControl.h"
#include "ai/RaceStandings.h"
#include "bootstrap/GameSession.h"
#include "bootstrap/RaceReplay.h"
#include "bootstrap/ReadOnlyFiles.h"
#include "bootstrap/Soak.h"
#include "engine/assets/AssetPaths.h"
#include "engine/assets/ContentValidator.h"
#include "engine/assets/FileAssetStore.h"
#include "engine/audio/HeadlessAudioBackend.h"
#include "engine/core/AssetStore.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/SceneManager.h"
#include "engine/render/HeadlessRenderer.h"
#include "tools/CarPlot.h"
#include "tools/CarTestBench.h"

namespace {

// The game loop without a window: the same scene, input script and systems as the game, with the
// headless renderer (visibility is still computed) and the headless audio backend.
int RunHeadless(const std::string& assetsRoot, const std::string& scene, const std::string& script,
                const std::string& telemetryPath, double seconds) {
  // The store, its scope and the renderer are declared before the session, so they are destroyed
  // after it. Keep that order: the session's runtime works with all three until it is torn down.
  engine::FileAssetStore files(assetsRoot);
  engine::ScopedAssetStore assetScope(files);
  engine::HeadlessRenderer renderer;
  Zavrin::GameSession session(
      assetsRoot, std::make_unique<engine::AudioSystem>(std::make_unique<engine::HeadlessAudioBackend>()));
  engine::InputSystem& input = session.input;
  engine::Runtime& runtime = session.runtime;
  // An empty script name means no script. One that cannot be played ends the run with 2 before any
  // system is added or scene loaded.
  if (!script.empty() && !input.PlayScript(script)) return 2;
  session.AddSystems(renderer);
  std::string error;
  // An empty scene name is valid too: nothing is loaded and the loop below still runs its frames.
  if (!scene.empty() && !Zavrin::LoadSceneFile(scene, runtime, files, error)) {
    fmt::print(stderr, "run: {}\n", error);
    return 2;
  }
  if (!telemetryPath.empty() && !session.StartTelemetry(telemetryPath, error)) {
    fmt::print(stderr, "run: telemetry: {}\n", error);
    return 2;
  }
  const double step = engine::Time::FixedDeltaTime();
  // Adding 0.5 before the cast rounds to the nearest frame instead of cutting down. In doubles 0.3
  // / 0.1 comes out just under 3, which a bare cast would turn into 2 frames; with the half added
  // it gives 3.
  const int frames = static_cast<int>(seconds / step + 0.5);
  // The run lasts for whichever is longer, the frame count or the script: a short script does not
  // end it early, and a long one keeps it going past the requested seconds. The step passed to
  // FrameTime is the length used when no script brings recorded frame times.
  for (int i = 0; i < frames || (!script.empty() && !input.ScriptFinished()); ++i)
    runtime.Frame(input.FrameTime(step));
  session.Finish();
  fmt::print("{} frames, {} physics steps, game time {:.3f} s\n", runtime.Stats().frames,
             runtime.Stats().physicsSteps, engine::Time::GameTime());
  return 0;
}

// A recorded race played back headless from its input, as the game plays it (the same scene loading,
// seed and objects), its poses compared with the recording's bit for bit. 0 when every pose is the
// same, 1 when one differs, 2 when the file is refused or the race cannot be played.
int RunReplay(const std::string& assetsRoot, const std::string& path) {
  // The file is read before anything is built, because the seed, the input and the track used
  // below all come from it.
  Zavrin::ReplayFile replay;
  std::string error;
  if (!Zavrin::ReadReplay(path, replay, error)) {
    fmt::print(stderr, "replay: {}\n", error);
    return 2;
  }
  engine::FileAssetStore files(assetsRoot);
  engine::ScopedAssetStore assetScope(files);
  engine::HeadlessRenderer renderer;
  // Handed to the session in place of its default file system, and declared first so that it
  // outlives the session that uses it.
  Zavrin::ReadOnlyFiles untouched;
  Zavrin::GameSession session(
      assetsRoot, std::make_unique<engine::AudioSystem>(std::make_unique<engine::HeadlessAudioBackend>()),
      untouched);
  engine::InputSystem& input = session.input;
  engine::Runtime& runtime = session.runtime;
  // Seeding has to come before the scene loads. If loading drew from this stream under another
  // seed, the race would start from a different state and its poses would drift from the
  // recording.
  engine::Random::Simulation().Seed(replay.seed);
  if (!input.PlayScriptText(replay.input, path)) return 2;
  session.AddSystems(renderer);
  engine::SceneManager scenes(runtime, files);
  runtime.AddSystem(&scenes);
  session.InstallAdverts(files);
  // -1 stands for a track that is not in the build list. A listed one goes through the scene
  // manager by its index; any other path is loaded straight from its file. If a path were listed
  // twice, the last entry would win.
  int buildIndex = -1;
  for (size_t i = 0; i < scenes.BuildList().size(); ++i)
    if (scenes.BuildList()[i].path == replay.track) buildIndex = static_cast<int>(i);
  const bool loaded = buildIndex >= 0 ? scenes.LoadScene(buildIndex)
                                      : Zavrin::LoadSceneFile(replay.track, runtime, files, error);
  if (!loaded) {
    fmt::print(stderr, "replay: {}: the track {} cannot be loaded {}\n", path, replay.track, error);
    return 2;
  }
  Zavrin::RaceReplay race;
  const double step = engine::Time::FixedDeltaTime();
  // Only the track and seed are filled in. The data folder and input, which the game also sets
  // when it is not replaying, keep their defaults here.
  Zavrin::RaceReplay::Options o;
  o.track = replay.track;
  o.seed = replay.seed;
  // The recorded input alone decides the length of the run; there is no frame count or time limit.
  // Follow comes after Frame on each pass, so it sees the state that frame has just produced, and
  // every frame is followed exactly once.
  while (!input.ScriptFinished()) {
    runtime.Frame(input.FrameTime(step));
    race.Follow(runtime, &scenes, files, o);
  }
  std::string message;
  // The message is filled in and printed whether or not the poses agree; the exit code carries the
  // verdict.
  const bool same = race.Matches(replay, message);
  session.Finish();
  // The scene manager was declared after the session and so is destroyed before it. Taking it out
  // of the runtime first keeps the runtime from holding a pointer to a dead object while the
  // session is torn down.
  runtime.RemoveSystem(&scenes);
  fmt::print("replay {}: {}\n", path, message);
  return same ? 0 : 1;
}

// Formats as minutes:seconds with three decimals. The seconds are padded with zeros to six
// characters, point included: 65.5 gives 1 minute and 5.5 left over, printed as 1:05.500.
std::string LapTime(double seconds) {
  const int minutes = static_cast<int>(seconds / 60);
  return fmt::format("{}:{:06.3f}", minutes, seconds - 60.0 * minutes);
}

// A whole race headless, every car driven by a computer (a race driver takes the player's seat), as
// fast as the machine goes: physics steps in frames of eight, nothing drawn, nothing heard.
int RunRace(const std::string& assetsRoot, const std::string& scene, int laps, uint64_t seed,
            const std::string& csvPath, const std::string& plotPath) {
  engine::FileAssetStore files(assetsRoot);
  engine::ScopedAssetStore assetScope(files);
  // A bare Runtime instead of a GameSession: no input, renderer or audio is set up here, which is
  // why the player's car needs a computer driver further down.
  engine::Runtime runtime;
  // Seeded before loading, so that whatever draws from the simulation stream from here on depends
  // on the seed argument.
  engine::Random::Simulation().Seed(seed);
  std::string error;
  if (!Zavrin::LoadSceneFile(scene, runtime, files, error)) {
    fmt::print(stderr, "race: {}\n", error);
    return 2;
  }
  runtime.MarkLevelLoaded();
  // The standings object decides when the race is over and supplies every figure printed, so a
  // scene without one is refused with 2.
  auto* standings = runtime.FindObjectOfType<Zavrin::RaceStandings>();
  if (!standings) {
    fmt::print(stderr, "race: {} has no RaceStandings\n", scene);
    return 2;
  }
  standings->Laps = laps;
  standings->Cars.clear();  // the race is every car on the track
  // The cars are gathered into a list before any is touched, since the loop below switches objects
  // off and adds components to them.
  std::vector<Zavrin::CarController*> cars;
  runtime.ActiveScene().FindObjectsOfType(cars);
  for (Zavrin::CarController* car : cars) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // "Parked 3" matches, "Unparked 3" does not. The scene's object names are therefore part of
    // the contract; renaming a parked car puts it in the race.
    if (car->Owner().Name().rfind("Parked ", 0) == 0) {
      // The line-up beside the road takes no part: off the track for the run, as it costs as much
      // to simulate standing as the field does racing.
      car->Owner().SetActive(false);
      continue;
    }
    // A car that already has a driver keeps it, so a scene's own AI set-up is respected; only cars
    // without one get a new RaceAIControl.
    if (!car->GetComponent<Zavrin::BaseAIControl>()) car->Owner().AddComponent<Zavrin::RaceAIControl>();
    standings->Cars.emplace_back(car);
  }

  const double step = engine::Time::FixedDeltaTime();
  const int perFrame = runtime.MaxStepsPerFrame();
  // The limit grows with the race: 3 laps give 300 * 3 + 60 = 960 seconds of race time.
  const double limit = 300.0 * laps + 60;  // a race nobody finishes ends here
  Zavrin::PlotData progress, positions;
  // One row of the progress file per frame.
  const size_t rows = static_cast<size_t>(limit / (step * perFrame)) + 2;
  progress.time.reserve(rows);
  positions.time.reserve(rows);
  runtime.Frame(step);  // the start: drivers and standings take their places
  // Built only after the first frame, when the standings list has its cars. Series i belongs to
  // entry i of that list from here on, and both plots get the same names in the same order.
  for (const auto& s : standings->Standings()) {
    const std::string name = s.Car ? s.Car->Owner().Name() : "?";
    progress.series.push_back({name, {}});
    positions.series.push_back({name, {}});
    progress.series.back().values.reserve(rows);
    positions.series.back().values.reserve(rows);
  }
  // Started after loading and the first frame, so the speed figure at the end measures the racing
  // alone.
  const auto wallStart = std::chrono::steady_clock::now();
  // The limit is tested between frames, so race time can run past it by part of a frame.
  while (!standings->AllFinished() && standings->RaceTime() < limit) {
    runtime.Frame(step * perFrame);
    progress.time.push_back(static_cast<float>(standings->RaceTime()));
    positions.time.push_back(static_cast<float>(standings->RaceTime()));
    const auto& all = standings->Standings();
    for (size_t i = 0; i < all.size(); ++i) {
      // Matching by index relies on Standings() keeping its order and size throughout the race. A
      // car's place is read from Position, never from its index in the list.
      progress.series[i].values.push_back(all[i].RaceDistance);
      positions.series[i].values.push_back(static_cast<float>(all[i].Position));
    }
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

  fmt::print("{} laps of {}, seed {}\n", laps, scene, seed);
  fmt::print("{:>3}  {:<20} {:>5} {:>10} {:>10}  laps\n", "pos", "car", "laps", "time", "best");
  // Places count from 1, and the null returned past the last one ends the loop.
  for (int position = 1; const Zavrin::RaceStandings::Standing* s = standings->AtPosition(position);
       ++position) {
    const std::string name = s->Car ? s->Car->Owner().Name() : "?";
    // Zero means no lap yet, so the first lap time is always taken. Laps of 92.1, 90.4 and 91.0
    // move it to 92.1, then 90.4, where it stays. A car without a completed lap keeps 0 and prints
    // a dash.
    float best = 0;
    std::string lapList;
    for (float t : s->LapTimes) {
      if (best == 0 || t < best) best = t;
      lapList += (lapList.empty() ? "" : " ") + LapTime(t);
    }
    fmt::print("{:>3}  {:<20} {:>5} {:>10} {:>10}  {}\n", position, name, s->LapsDone,
               s->Finished ? LapTime(s->FinishTime) : std::string("DNF"), best > 0 ? LapTime(best) : "-",
               lapList);
  }
  fmt::print("{} position changes; {:.1f} s simulated in {:.2f} s: {:.0f}x real time\n",
             standings->PositionChanges(), standings->RaceTime(), wall,
             wall > 0 ? standings->RaceTime() / wall : 0.0);

  // The table is already printed by now, so a file that cannot be written costs only the exit
  // code, which becomes 1.
  if (!csvPath.empty()) {
    std::FILE* f = std::fopen(csvPath.c_str(), "w");
    if (!f) {
      fmt::print(stderr, "race: cannot write {}\n", csvPath);
      return 1;
    }
    fmt::print(f, "time");
    // {0} uses the one name twice, so a car called A adds the columns "A distance" and "A
    // position".
    for (const auto& series : progress.series) fmt::print(f, ",{0} distance,{0} position", series.name);
    fmt::print(f, "\n");
    // Both data sets gained one value per car in each frame, so a row number taken from one is
    // valid in the other.
    for (size_t r = 0; r < progress.time.size(); ++r) {
      fmt::print(f, "{:.2f}", progress.time[r]);
      for (size_t i = 0; i < progress.series.size(); ++i)
        fmt::print(f, ",{:.2f},{:g}", progress.series[i].values[r], positions.series[i].values[r]);
      fmt::print(f, "\n");
    }
    std::fclose(f);
  }
  if (!plotPath.empty() && !Zavrin::WritePlotPng(positions, plotPath)) return 1;
  // 1 here means the time limit ended the race with at least one car still out; 2 is kept for
  // races that could not start.
  return standings->AllFinished() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Zavrin headless simulator"};
  app.require_subcommand(1);

  // One variable is bound to every --assets option below, so whichever subcommand is used, the
  // chosen folder ends up here.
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

  auto* race = app.add_subcommand("race", "Run a whole race headless and print the standings");
  std::string raceScene = "scenes/RaceTrack.json", raceCsv, racePlot;
  int raceLaps = 3;
  uint64_t raceSeed = engine::Random::kDefaultSeed;
  race->add_option("--scene", raceScene, "The race scene (it holds the RaceStandings)");
  race->add_option("--laps", raceLaps, "Laps to race")->check(CLI::Range(1, 100));
  race->add_option("--seed", raceSeed, "Seed of the simulation's random stream");
  race->add_option("--csv", raceCsv, "Write every car's distance and position over time here");
  race->add_option("--plot", racePlot, "Draw the positions against time into this PNG");
  race->add_option("--assets", assetsRoot, "The assets folder");

  auto* soak =
      app.add_subcommand("soak", "Race computer cars with damage for a long time, checking as it goes");
  // The options write straight into this struct, so its own initial values serve as defaults. Only
  // the seed is set by hand, to match the race command's.
  Zavrin::SoakOptions soakOptions;
  soakOptions.seed = engine::Random::kDefaultSeed;
  soak->add_option("--scene", soakOptions.scene, "The race scene (its field and parked cars race)");
  soak->add_option("--cars", soakOptions.cars, "Cars racing")->check(CLI::Range(1, 64));
  soak->add_option("--minutes", soakOptions.minutes, "Simulated minutes")->check(CLI::PositiveNumber);
  soak->add_option(
      "--warmup", soakOptions.warmupSeconds,
      "Simulated seconds before the heap is judged (a fifth of the run, at most 120, by default)");
  soak->add_option("--seed", soakOptions.seed, "Seed of the simulation's random stream");
  soak->add_option("--trace", soakOptions.tracePath,
                   "Write every car's position and rotation each step and the final dented vertices here");
  soak->add_option("--assets", assetsRoot, "The assets folder");

  auto* replayCommand =
      app.add_subcommand("replay", "Play a recorded race back from its input and check its poses");
  std::string replayPath;
  replayCommand->add_option("file", replayPath, "The replay file")->required();
  replayCommand->add_option("--assets", assetsRoot, "The assets folder");

  // On a bad command line or --help this macro returns from main, so nothing below runs.
  CLI11_PARSE(app, argc, argv);
  // Has to follow parsing, which may change the assets folder, and come before the commands, which
  // need the types registered to load scenes or list them.
  Zavrin::RegisterTypesAndLoadSettings(assetsRoot);
  if (*race) return RunRace(assetsRoot, raceScene, raceLaps, raceSeed, raceCsv, racePlot);
  if (*soak) {
    // Copied by hand because --assets is bound to the shared variable, not to a field of the
    // options.
    soakOptions.assetsRoot = assetsRoot;
    const Zavrin::SoakSummary summary = Zavrin::RunSoak(soakOptions);
    const std::string text = Zavrin::FormatSoakSummary(summary);
    std::fputs(text.c_str(), summary.Passed() ? stdout : stderr);
    // 2 when the run reports an error, 1 when it ran but did not pass, 0 when it passed.
    return summary.error.empty() ? (summary.Passed() ? 0 : 1) : 2;
  }
  if (*replayCommand) return RunReplay(assetsRoot, replayPath);
  if (*run) return RunHeadless(assetsRoot, runScene, runScript, runTelemetry, seconds);
  if (*types) {
    for (const engine::TypeInfo* t : engine::TypeRegistry::Global().All()) {
      // A type without a base prints just its name; one with a base prints as "Name : Base".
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
    // Warnings are printed but do not affect the result; only problems make it 1.
    return problems == 0 ? 0 : 1;
  }
  if (*cartest) {
    // True when both or neither were given. No template and no flag compares true with true, a
    // template plus the flag compares false with false, and both are refused; exactly one of them
    // passes.
    if (carTemplate.empty() == !codeCar) {
      fmt::print(stderr, "cartest: give a car template or --code-car\n");
      return 2;
    }
    // The bench is built on a reference to the course, so the course is owned out here, where it
    // outlives the bench.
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
    // Printed before the files are written, so the figures are still shown if a CSV or PNG fails.
    fmt::print("{}", Zavrin::FormatCarBenchReport(figures));
    if (!carCsv.empty() && !Zavrin::WriteCarBenchCsv(figures, carCsv)) return 1;
    if (!carPlot.empty()) {
      Zavrin::PlotData data;
      data.time.reserve(figures.trace.size());
      // The loop below fills these by number: 0 is speed, 1 is rpm, 2 is gear. Each sample adds
      // one time and one value to each series, which keeps their lengths equal.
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
  // Reached by the commands that do not return a result of their own: types, and cartest and plot
  // when nothing failed.
  return 0;
}
