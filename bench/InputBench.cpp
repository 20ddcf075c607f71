// What the input and audio layers cost per frame in steady state, and that they allocate nothing:
// input polling (BeginFrame plus every query a car's controls make) fed by live SDL events, by the
// mobile mode, or by a script; and the audio update of 32 looping sources whose volume, pitch and
// position change every frame (an engine blended by RPM), on the headless backend and on OpenAL
// Soft writing to a wave file.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/HeadlessAudioBackend.h"
#include "engine/audio/OpenALAudioBackend.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"

namespace {

// --- input -------------------------------------------------------------------------------------------

std::vector<std::string> MapNames() {
  std::set<std::string> names;
  for (const auto& a : engine::InputMap::Defaults().Axes()) names.insert(a.name);
  return {names.begin(), names.end()};
}

// Every axis and button of the map, as a frame of game code asks for them.
float QueryAll(const std::vector<std::string>& names) {
  float sum = 0;
  for (const std::string& n : names) {
    sum += engine::Input::GetAxis(n);
    sum += engine::Input::GetButtonDown(n) ? 1.0f : 0.0f;
  }
  for (int i = 0; i < engine::Input::TouchCount(); ++i) sum += engine::Input::GetTouch(i).position.x;
  return sum + engine::Input::Acceleration().x + engine::Input::MousePosition().y;
}

SDL_Event Key(SDL_Scancode code, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.scancode = code;
  return e;
}

SDL_Event Motion(int x, int y, int dx, int dy) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.xrel = dx;
  e.motion.yrel = dy;
  return e;
}

SDL_Event Button(bool down, int x, int y) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = x;
  e.button.y = y;
  return e;
}

struct InputRig {
  InputRig() {
    runtime.AddSystem(&input);
    input.SetScreenSize(1280, 720);
    runtime.Frame(1.0 / 60);  // sets the frame time the axes move with
  }
  ~InputRig() { runtime.RemoveSystem(&input); }
  engine::LogCapture quiet;
  engine::Runtime runtime;
  engine::InputSystem input;
};

// Keys going down and up, the mouse moving: the live devices through SDL events.
void Input_PollSdl(benchmark::State& state) {
  InputRig rig;
  const auto names = MapNames();
  const SDL_Scancode keys[] = {SDL_SCANCODE_W, SDL_SCANCODE_D, SDL_SCANCODE_SPACE, SDL_SCANCODE_E};
  int frame = 0;
  bench::AllocationScope allocations;
  for (auto _ : state) {
    const SDL_Scancode k = keys[frame % 4];
    rig.input.HandleSdlEvent(Key(k, (frame / 4) % 2 == 0));
    rig.input.HandleSdlEvent(Motion(400 + frame % 100, 300, 1, -1));
    rig.input.BeginFrame();
    benchmark::DoNotOptimize(QueryAll(names));
    ++frame;
  }
  allocations.Report(state);
}

// The mouse dragging a finger around and the arrows tilting.
void Input_PollMobile(benchmark::State& state) {
  InputRig rig;
  rig.input.SetMobileEmulation(true);
  const auto names = MapNames();
  int frame = 0;
  bench::AllocationScope allocations;
  for (auto _ : state) {
    const int phase = frame % 30;
    if (phase == 0) rig.input.HandleSdlEvent(Button(true, 100, 100));
    if (phase == 20) rig.input.HandleSdlEvent(Button(false, 120, 100));
    if (phase == 5) rig.input.HandleSdlEvent(Key(SDL_SCANCODE_LEFT, true));
    if (phase == 25) rig.input.HandleSdlEvent(Key(SDL_SCANCODE_LEFT, false));
    rig.input.HandleSdlEvent(Motion(100 + phase, 100, 1, 0));
    rig.input.BeginFrame();
    benchmark::DoNotOptimize(QueryAll(names));
    ++frame;
  }
  allocations.Report(state);
}

constexpr int kScriptFrames = 200000;

// A long replay: keys, stick and finger changing every few frames.
void Input_PollScript(benchmark::State& state) {
  InputRig rig;
  std::string script = "{\"frame\": 1, \"dt\": 0.016, \"gamepads\": [\"Pad\"]}\n";
  for (int f = 2; f <= kScriptFrames; ++f) {
    if (f % 3 == 0)
      script +=
          "{\"frame\": " + std::to_string(f) + ", \"axes\": {\"LeftX\": 0." + std::to_string(f % 10) + "}}\n";
    if (f % 40 == 10)
      script += "{\"frame\": " + std::to_string(f) +
                ", \"keyDown\": [\"W\"], \"touches\": [{\"id\": 0, \"pos\": [5, 5]}]}\n";
    if (f % 40 == 30)
      script += "{\"frame\": " + std::to_string(f) +
                ", \"keyUp\": [\"W\"], \"touches\": [{\"id\": 0, \"up\": true}]}\n";
  }
  script += "{\"frame\": " + std::to_string(kScriptFrames) + ", \"end\": true}\n";
  if (!rig.input.PlayScriptText(script)) {
    state.SkipWithError("the script does not read");
    return;
  }
  const auto names = MapNames();
  bench::AllocationScope allocations;
  for (auto _ : state) {
    rig.input.BeginFrame();
    benchmark::DoNotOptimize(QueryAll(names));
  }
  allocations.Report(state);
}

// --- audio -------------------------------------------------------------------------------------------

struct AudioScene {
  explicit AudioScene(std::unique_ptr<engine::AudioBackend> backend, int sources)
      : audio(std::move(backend)) {
    runtime.AddSystem(&audio);
    std::vector<float> samples(4410);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.3f * std::sin(0.0627f * static_cast<float>(i));
    for (int c = 0; c < 4; ++c) clips.push_back(engine::AudioClip::Create("loop", 1, 44100, samples));
    runtime.ActiveScene().CreateObject("camera")->AddComponent<engine::AudioListener>();
    for (int i = 0; i < sources; ++i) {
      auto* s = runtime.ActiveScene().CreateObject("engine")->AddComponent<engine::AudioSource>();
      s->clip = clips[static_cast<size_t>(i) % clips.size()].get();
      s->loop = true;
      s->spatialBlend = 1;
      s->Play();
      this->sources.push_back(s);
    }
    runtime.Frame(1.0 / 60);
  }
  ~AudioScene() { runtime.RemoveSystem(&audio); }

  // One frame of engine-sound code, then the audio update.
  void Frame(int frame) {
    const float rpm = 0.5f + 0.5f * std::sin(0.01f * static_cast<float>(frame));
    for (size_t i = 0; i < sources.size(); ++i) {
      engine::AudioSource* s = sources[i];
      s->volume = rpm * (0.5f + 0.01f * static_cast<float>(i));
      s->pitch = 0.8f + rpm;
      s->Owner().SetPosition({static_cast<float>(i) - 16.0f, 0.0f, 5.0f + rpm});
    }
    audio.UpdateAudio();
  }

  engine::Runtime runtime;
  engine::AudioSystem audio;
  std::vector<std::unique_ptr<engine::AudioClip>> clips;
  std::vector<engine::AudioSource*> sources;
};

void Audio_Update(benchmark::State& state, std::unique_ptr<engine::AudioBackend> backend) {
  AudioScene scene(std::move(backend), static_cast<int>(state.range(0)));
  int frame = 0;
  bench::AllocationScope allocations;
  for (auto _ : state) scene.Frame(frame++);
  allocations.Report(state);
  if (scene.audio.VoicesInUse() != state.range(0)) state.SkipWithError("not every source kept playing");
}

void Audio_UpdateHeadless(benchmark::State& state) {
  Audio_Update(state, std::make_unique<engine::HeadlessAudioBackend>(64));
}

// OpenAL reads its configuration once, at its first use in the process: point it at a wave file
// before that.
void Audio_UpdateOpenAL(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path();
  const auto conf = dir / ("zavrin-bench-" + std::to_string(getpid()) + ".conf");
  const auto wav = dir / ("zavrin-bench-" + std::to_string(getpid()) + ".wav");
  std::ofstream(conf) << "[general]\ndrivers = wave\n[wave]\nfile = " << wav.string() << "\n";
  setenv("ALSOFT_CONF", conf.c_str(), 1);
  setenv("ALSOFT_DRIVERS", "wave", 1);
  std::string error;
  auto backend = engine::OpenALAudioBackend::Open(error);
  if (!backend) {
    state.SkipWithError(error.c_str());
  } else {
    Audio_Update(state, std::move(backend));
  }
  std::filesystem::remove(conf);
  std::filesystem::remove(wav);
}

}  // namespace

BENCHMARK(Input_PollSdl)->Name("Input/Poll/Sdl");
BENCHMARK(Input_PollMobile)->Name("Input/Poll/Mobile");
BENCHMARK(Input_PollScript)->Name("Input/Poll/Script")->Iterations(kScriptFrames);
BENCHMARK(Audio_UpdateHeadless)->Name("Audio/Update")->Arg(32);
BENCHMARK(Audio_UpdateOpenAL)->Name("Audio/Update/OpenAL")->Arg(32);
