// The game: opens the window, runs the engine loop with the GL renderer and shows a scene.
//   zavrin                                           the race track (scenes/RaceTrack.json)
//   zavrin --scene builtin:test                      a scene built in code (see TestScenes.h)
//   zavrin --scene scenes/Garage.json                a scene file (relative to assets/, or any file)
//   zavrin --scene <scene> --frames 3 --screenshot a.png   renders 3 frames, writes the last, quits
//   zavrin --record session.jsonl / --script session.jsonl   records / replays the input exactly
//   zavrin --telemetry drive.csv                     writes the player car's state every physics step
//   zavrin --frames 180 --screenshot a.png --screenshot-every 30   also a-30.png, a-60.png, ...
//   zavrin --replay race.json                        plays a recorded race back from its input
//   zavrin --ai-lines                                shows what the computer drivers aim at and probe
// A race records its input and, when it ends, is saved (--save-replay, or replays/last-race.json in
// the player's data folder); F5 then plays it back. In a replay C switches between the chase and the
// free camera and P pauses and plays.
// F12 writes a screenshot, F11 or Alt+Enter toggles full screen, F4 shows or hides the drivers' lines.
// A scene without a camera gets a free camera (right mouse button to look, WASD to move, Shift for
// speed).
#include <SDL.h>
#include <fmt/format.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "ai/AIDebugDraw.h"
#include "bootstrap/GameSession.h"
#include "bootstrap/RaceReplay.h"
#include "bootstrap/ReadOnlyFiles.h"
#include "engine/assets/AssetPaths.h"
#include "engine/assets/FileAssetStore.h"
#include "engine/assets/QualitySettings.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/AssetStore.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Application.h"
#include "engine/platform/AsyncOperation.h"
#include "engine/platform/SceneManager.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/FreeCamera.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderWorld.h"
#include "engine/testscenes/TestScenes.h"
#include "game/BestLaps.h"

namespace {

constexpr std::string_view kBuiltin = "builtin:";

bool IsBuiltin(const std::string& scene) { return scene.rfind(kBuiltin, 0) == 0; }

std::string ScreenshotName() {
  const std::time_t now = std::time(nullptr);
  char stamp[32];
  std::strftime(stamp, sizeof(stamp), "%Y%m%d-%H%M%S", std::localtime(&now));
  return fmt::format("zavrin-{}.png", stamp);
}

// What the e2e checks and designers read after a run: the frame's counters and who was seen.
void Report(const engine::Renderer& renderer, engine::Runtime& runtime) {
  const engine::RenderStats& s = renderer.Stats();
  fmt::print(
      "frame cameras={} renderers={} visible={} drawCalls={} instances={} shadowDrawCalls={} lights={}\n",
      s.cameras, s.renderers, s.visibleRenderers, s.drawCalls, s.instances, s.shadowDrawCalls, s.lights);
  std::vector<engine::MeshRenderer*> all;
  runtime.FindObjectsOfType(all);
  for (const engine::MeshRenderer* r : all)
    fmt::print("renderer \"{}\" visible={}\n", r->Owner().Name(), r->IsVisible() ? 1 : 0);
}

// CPU time per frame over the run, the first second left out (loading, first uploads).
void ReportFrameTimes(std::vector<double> ms) {
  const size_t skip = std::min<size_t>(60, ms.size() / 2);
  ms.erase(ms.begin(), ms.begin() + static_cast<std::ptrdiff_t>(skip));
  if (ms.empty()) return;
  double sum = 0;
  for (double v : ms) sum += v;
  std::sort(ms.begin(), ms.end());
  fmt::print("frame cpu ms mean={:.3f} median={:.3f} p95={:.3f} max={:.3f} frames={}\n", sum / ms.size(),
             ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 95 / 100)], ms.back(), ms.size());
}

// Starts the game again on the replay: a fresh process starts from exactly the state the race did.
void RestartOnReplay(const char* program, const std::string& replay, int width, int height) {
  const std::string w = std::to_string(width), h = std::to_string(height);
  const char* args[] = {program,   "--replay", replay.c_str(), "--width",
                        w.c_str(), "--height", h.c_str(),      nullptr};
  ::execv("/proc/self/exe", const_cast<char* const*>(args));
  engine::log::Error("zavrin: the replay cannot be started: {}", std::strerror(errno));
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Zavrin"};
  std::string scene = "scenes/RaceTrack.json";
  int frames = 0;
  std::string screenshot;
  int width = 1280, height = 720;
  bool fullscreen = false, noVsync = false, mobile = false, report = false, gles = false;
  int fps = -1;
  std::string quality;
  std::string assetsRoot = engine::AssetPaths::DefaultRoot();
  app.add_option(
      "--scene", scene,
      "Scene to open: a scene file, or builtin:test / builtin:e2e / builtin:e2e-deform / builtin:ui");
  app.add_option("--assets", assetsRoot, "The assets folder scene files take their assets from");
  app.add_option("--frames", frames, "Render this many frames, then quit (0: run until closed)")
      ->check(CLI::NonNegativeNumber);
  app.add_option("--screenshot", screenshot, "With --frames: write the last frame to this PNG");
  app.add_option("--width", width, "Window width")->check(CLI::PositiveNumber);
  app.add_option("--height", height, "Window height")->check(CLI::PositiveNumber);
  app.add_flag("--fullscreen", fullscreen, "Start in full screen");
  app.add_flag("--no-vsync", noVsync, "Do not wait for the display's refresh");
  app.add_option("--fps", fps, "Target frame rate (default: the display's)");
  app.add_option("--quality", quality, "Graphics quality level by name (assets/settings/quality.json)");
  app.add_flag("--mobile", mobile, "Behave as on a phone");
  app.add_flag("--gles", gles, "Render through an OpenGL ES 3.0 context, as on a phone");
  bool aiLines = false;
  app.add_flag("--ai-lines", aiLines,
               "Show the computer drivers' aim points and probe rays (F4 switches them at run time)");
  app.add_flag("--report", report, "Print the last frame's counters and each renderer's visibility");
  int screenshotEvery = 0;
  app.add_option("--screenshot-every", screenshotEvery,
                 "With --screenshot: also write every Nth frame, numbered (a-30.png, a-60.png, ...)")
      ->check(CLI::NonNegativeNumber);
  std::string telemetryPath;
  app.add_option("--telemetry", telemetryPath,
                 "Write the player car's state every physics step to a CSV file");
  std::string recordPath, scriptPath;
  app.add_option("--record", recordPath, "Record the input of this session to a file");
  app.add_option("--script", scriptPath, "Replay an input file (recorded or written by hand)");
  std::string replayPath, saveReplayPath;
  uint64_t seed = engine::Random::kDefaultSeed;
  app.add_option("--replay", replayPath, "Play a recorded race back (a replay file)");
  app.add_option("--save-replay", saveReplayPath,
                 "Where the race is saved when it ends (default: replays/last-race.json in the data folder)");
  app.add_option("--seed", seed, "Seed of the simulation's random stream");
  CLI11_PARSE(app, argc, argv);
  const std::string dataFolder = Zavrin::PlayerDataFolder();
  if (saveReplayPath.empty()) saveReplayPath = dataFolder + "/replays/last-race.json";
  Zavrin::ReplayFile replay;
  const bool replaying = !replayPath.empty();
  if (replaying) {
    std::string why;
    if (!Zavrin::ReadReplay(replayPath, replay, why)) {
      engine::log::Error("zavrin: {}", why);
      return 2;
    }
    scene = replay.track;
    seed = replay.seed;
  }
  engine::Random::Simulation().Seed(seed);

  engine::Application::SetMobilePlatform(mobile);
  engine::Application::SetTargetFrameRate(fps);
  Zavrin::RegisterTypesAndLoadSettings(assetsRoot);
  std::string qualityError;
  if (!engine::QualitySettings::Load(assetsRoot + "/settings/quality.json", qualityError)) {
    engine::log::Error("Quality levels: {}; using the built-in levels", qualityError);
    engine::QualitySettings::UseBuiltIn();
  }
  if (!quality.empty() && !engine::QualitySettings::SetLevel(quality)) return 2;

  engine::WindowOptions options;
  options.width = width;
  options.height = height;
  options.fullscreen = fullscreen;
  options.gles = gles;
  options.vsync = !noVsync && frames == 0;  // scripted runs go as fast as they can
  std::string error;
  std::unique_ptr<engine::Window> window = engine::Window::Create(options, error);
  if (!window) {
    engine::log::Error("zavrin: {}", error);
    return 1;
  }
  {
    // Built-in scenes keep their meshes and materials in memory; files read the assets folder.
    engine::MemoryAssetStore memory;
    engine::FileAssetStore files(assetsRoot);
    engine::AssetStore& store = IsBuiltin(scene) ? static_cast<engine::AssetStore&>(memory) : files;
    engine::ScopedAssetStore assetScope(store);
    // The player's saved preferences (written in batches and on focus loss, scene change and quit),
    // the input, the audio and the runtime that calls them.
    Zavrin::ReadOnlyFiles untouched;
    Zavrin::GameSession session(
        assetsRoot, engine::AudioSystem::FromEnvironment(),
        replaying ? static_cast<engine::FileSystem&>(untouched) : engine::FileSystem::Real());
    engine::InputSystem& input = session.input;
    engine::Runtime& runtime = session.runtime;
    input.OpenSdlDevices();
    input.SetScreenSize(width, height);
    input.SetWindow(window->Handle());
    input.SetMobileEmulation(mobile);
    window->Events.Add([&input](const SDL_Event& e) { input.HandleSdlEvent(e); });
    if (replaying && !input.PlayScriptText(replay.input, replayPath)) return 2;
    if (!scriptPath.empty() && !input.PlayScript(scriptPath)) return 2;
    // Every race records its input, so that it can be watched again.
    if (recordPath.empty() && !replaying) {
      std::error_code ec;
      std::filesystem::create_directories(dataFolder + "/replays", ec);
      recordPath = dataFolder + "/replays/last-input.jsonl";
    }
    if (!recordPath.empty() && !input.StartRecording(recordPath)) return 2;

    window->SetRuntime(&runtime);
    std::unique_ptr<engine::GLRenderer> renderer = engine::GLRenderer::Create(*window, error);
    if (!renderer) {
      engine::log::Error("zavrin: {}", error);
      return 1;
    }
    session.AddSystems(*renderer);
    // Drawn by the CPU, the default level's shadows and multisampling cost most of the frame.
    if (quality.empty() && renderer->IsSoftware() && engine::QualitySettings::SetLevel("Low"))
      engine::log::Info("zavrin: software rendering ({}): quality Low (--quality picks another)",
                        renderer->DeviceName());
    // Scenes of the build list load through the scene manager, so the game can reload and switch them.
    engine::SceneManager scenes(runtime, files);
    runtime.AddSystem(&scenes);
    session.InstallAdverts(files);
    int buildIndex = -1;
    for (size_t i = 0; i < scenes.BuildList().size(); ++i)
      if (scenes.BuildList()[i].path == scene) buildIndex = static_cast<int>(i);
    bool loaded = false;
    if (IsBuiltin(scene)) {
      loaded =
          engine::TestScenes::Build(std::string_view(scene).substr(kBuiltin.size()), runtime, memory, error);
    } else if (buildIndex >= 0) {
      loaded = scenes.LoadScene(buildIndex);
      if (!loaded) error = fmt::format("scene \"{}\" could not be loaded (see above)", scene);
    } else {
      loaded = Zavrin::LoadSceneFile(scene, runtime, files, error);
    }
    if (!loaded) {
      engine::log::Error("zavrin: {}", error);
      return 2;
    }
    if (!telemetryPath.empty() && !session.StartTelemetry(telemetryPath, error)) {
      engine::log::Error("zavrin: telemetry: {}", error);
      return 2;
    }
    engine::Application::SetKeepScreenOn(true);

    // Each scene switch, timed on the wall clock from the frame of the click to the end of the first
    // frame of the new scene, in its three parts: loading in the background, the wait before
    // activation (game time, so a scripted run's frame times set it), then activation and drawing.
    using Clock = std::chrono::steady_clock;
    struct Switch {
      bool running = false, ready = false;
      int startFrame = 0, readyFrame = 0;
      Clock::time_point start, readyAt;
    } switching;
    std::string activated;
    scenes.sceneLoaded.Add([&activated](engine::Scene& s) { activated = s.Name(); });
    auto ms = [](Clock::time_point a, Clock::time_point b) {
      return std::chrono::duration<double, std::milli>(b - a).count();
    };

    bool screenshotPending = false, replayPending = false, paused = false, switchCamera = false;
    Zavrin::AIDebugDraw::SetEnabled(aiLines);
    window->Events.Add([&](const SDL_Event& e) {
      if (e.type != SDL_KEYDOWN || e.key.repeat) return;
      if (e.key.keysym.sym == SDLK_F12) screenshotPending = true;
      if (e.key.keysym.sym == SDLK_F4) Zavrin::AIDebugDraw::Toggle();
    });
    Zavrin::RaceReplay race;
    Zavrin::RaceReplay::Options raceOptions;
    raceOptions.track = scene;
    raceOptions.seed = seed;
    raceOptions.dataFolder = replaying ? std::string() : dataFolder;
    raceOptions.input = replaying ? nullptr : &input;
    bool raceSaved = false, replayChecked = false;
    auto saveRace = [&] {
      if (!race.Attached() || replaying) return;
      std::string why;
      std::error_code ec;
      std::filesystem::create_directories(std::filesystem::path(saveReplayPath).parent_path(), ec);
      if (race.SaveRace(saveReplayPath, scene, why))
        engine::log::Info("Replay: the race is saved in {}; F5 plays it back", saveReplayPath);
      else
        engine::log::Error("Replay: {}", why);
    };

    int frame = 0;
    // ms of CPU per frame (simulation and draw submission, not the swap), kept only for --report:
    // a long session must not grow a list every frame.
    std::vector<double> frameCpu;
    if (report) frameCpu.reserve(frames > 0 ? static_cast<size_t>(frames) : 1 << 16);
    window->Pace();  // starts the frame clock
    double dt = 1.0 / 60.0;
    while (window->PumpEvents()) {
      // Runs with a frame count step a fixed 60 Hz so every run shows the same frames; a replayed
      // script brings its recorded frame times.
      const auto frameStart = std::chrono::steady_clock::now();
      // Asked for every frame: the camera goes with its scene.
      engine::SceneObject* replayCamera = race.FreeCamera();
      if (switchCamera && replayCamera) {
        // The free camera takes over where the chase camera was.
        if (!replayCamera->ActiveSelf())
          if (const engine::Camera* chase = engine::Camera::Main())
            replayCamera->SetPositionAndRotation(chase->Owner().Position(), chase->Owner().Rotation());
        replayCamera->SetActive(!replayCamera->ActiveSelf());
        engine::log::Info("Replay: the {} camera", replayCamera->ActiveSelf() ? "free" : "chase");
      }
      switchCamera = false;
      if (replaying && race.Attached() && input.ScriptFinished() && !replayChecked) {
        std::string message;
        const bool same = race.Matches(replay, message);
        (same ? engine::log::Info("Replay: {}", message) : engine::log::Error("Replay: {}", message));
        replayChecked = true;
      }
      if (replaying && (paused || replayChecked)) {
        // Held: nothing steps and the script waits, but the view is drawn and the free camera flies.
        if (replayCamera && replayCamera->ActiveSelf())
          if (auto* fly = replayCamera->GetComponent<engine::FreeCamera>()) fly->PerFrame();
        input.PollLive();
        renderer->Render();
      } else {
        runtime.Frame(input.FrameTime(frames > 0 ? 1.0 / 60.0 : (dt < 0.25 ? dt : 0.25)));
      }
      // A script presses F5 like a player; in a replay the script is the race, so its camera and
      // pause answer the viewer's own keys.
      if (!replaying && input.ButtonDown("PlayReplay")) replayPending = true;
      if (replaying && input.LiveButtonDown("PauseReplay")) paused = !paused;
      if (replaying && input.LiveButtonDown("ReplayCamera")) switchCamera = true;
      if (const engine::AsyncOperation* load = scenes.PendingLoad()) {
        if (!switching.running) switching = {true, false, frame + 1, 0, frameStart, {}};
        if (!switching.ready && load->Progress() >= 0.9f) {
          switching.ready = true;
          switching.readyFrame = frame + 1;
          switching.readyAt = Clock::now();
        }
      }
      if (report)
        frameCpu.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - frameStart).count());
      ++frame;
      // After the first frame: the scene's own start-up (a player's camera rig) may bring a camera.
      if (frame == 1 && engine::FreeCamera::AddIfNoCamera(runtime.ActiveScene()))
        engine::log::Info("zavrin: the scene has no camera; added a free camera");
      if (race.Follow(runtime, &scenes, files, raceOptions)) raceSaved = false;
      if (!raceSaved && race.PlayerFinished()) {
        saveRace();
        raceSaved = true;
      }
      if (replayPending) {
        replayPending = false;
        if (raceSaved) {
          session.Finish();
          RestartOnReplay(argv[0], saveReplayPath, width, height);
        } else {
          engine::log::Info("Replay: the race is still on");
        }
      }
      if (screenshotPending) {
        renderer->Screenshot(ScreenshotName());
        screenshotPending = false;
      }
      if (screenshotEvery > 0 && !screenshot.empty() && frame % screenshotEvery == 0 &&
          (frames == 0 || frame < frames)) {
        const std::filesystem::path shot(screenshot);
        renderer->Screenshot((shot.parent_path() /
                              fmt::format("{}-{}{}", shot.stem().string(), frame, shot.extension().string()))
                                 .string());
      }
      const bool lastFrame = frames > 0 && frame >= frames;
      if (!lastFrame) window->SwapBuffers();
      if (!activated.empty()) {
        const Clock::time_point shown = Clock::now();
        if (switching.running && switching.ready) {
          fmt::print(
              "scene switch to {}: {:.1f} ms, {} frames, from the click to the first frame (loading {:.1f} "
              "ms "
              "in {} frames, activation wait {:.1f} ms in {} frames, activation and first frame {:.1f} ms)\n",
              activated, ms(switching.start, shown), frame - switching.startFrame + 1,
              ms(switching.start, switching.readyAt), switching.readyFrame - switching.startFrame + 1,
              ms(switching.readyAt, frameStart), frame - switching.readyFrame - 1, ms(frameStart, shown));
        } else {
          fmt::print("scene switch to {} at once: {:.1f} ms for the loading frame\n", activated,
                     ms(frameStart, shown));
        }
        switching = {};
        activated.clear();
      }
      if (lastFrame) break;
      dt = window->Pace();
    }
    if (!raceSaved) saveRace();
    int status = 0;
    if (replaying && race.Attached() && !replayChecked) {
      std::string message;
      const bool same = race.Matches(replay, message);
      (same ? engine::log::Info("Replay: {}", message) : engine::log::Error("Replay: {}", message));
    }
    if (!screenshot.empty() && !renderer->Screenshot(screenshot)) status = 1;
    if (report) {
      Report(*renderer, runtime);
      ReportFrameTimes(frameCpu);
    }
    session.Finish();
    runtime.RemoveSystem(renderer.get());
    // The GL objects go while the window's context still exists.
    renderer.reset();
    return status;
  }
}
