// What a frame of walking costs: N characters on foot, each with its input, controller and capsule
// mover, holding W and turning with the mouse, so they walk circles over a floor with kerbs and
// a ramp. The frame includes the input, the look and the mover's sweeps; allocations per frame are
// reported and should be 0.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "AllocationCounter.h"
#include "BulletVehicleFixture.h"
#include "engine/core/Log.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Runtime.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "game/CharacterInput.h"
#include "game/SimpleCharacterController.h"

namespace {

using engine::Quaternion;
using engine::Vector3;

engine::SceneObject* AddBox(engine::Scene& scene, Vector3 centre, Vector3 size, float tilt = 0) {
  engine::SceneObject* o = scene.CreateObject("box");
  o->SetPositionAndRotation(centre, Quaternion::AngleAxis(tilt, Vector3::Right()));
  o->AddComponent<engine::BoxCollider>()->size = size;
  return o;
}

void OnFoot_Walk(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  engine::log::SetEcho(false);
  engine::Runtime runtime;
  engine::InputSystem input;
  runtime.AddSystem(&input);
  input.SetScreenSize(1280, 720);
  engine::Scene& scene = runtime.ActiveScene();
  AddBox(scene, {0, -0.5f, 0}, {600, 1, 600});
  for (int k = 0; k < 8; ++k) AddBox(scene, {-120.0f + 30.0f * k, 0.1f, 20}, {6, 0.2f, 40});  // kerbs
  AddBox(scene, {0, 0.8f, -30}, {20, 0.2f, 12}, -10);                                         // a ramp
  std::vector<Zavrin::SimpleCharacterController*> walkers;
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
  for (int i = 0; i < count; ++i) {
    engine::SceneObject* o = scene.CreateObject("walker");
    o->SetPosition({-120.0f + 40.0f * static_cast<float>(i % side), 1.0f,
                    -120.0f + 40.0f * static_cast<float>(i / side)});
    auto* mover = o->AddComponent<engine::CharacterController>();
    mover->radius = 0.3f;
    mover->height = 1.8f;
    engine::SceneObject* eyes = scene.CreateObject("eyes", o);
    eyes->SetLocalPosition({0, 0.7f, 0.13f});
    auto* controls = o->AddComponent<Zavrin::CharacterInput>();
    auto* walker = o->AddComponent<Zavrin::SimpleCharacterController>();
    walker->Input = controls;
    walker->CameraParent = eyes;
    walkers.push_back(walker);
  }
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.scancode = SDL_SCANCODE_W;
  input.HandleSdlEvent(key);
  SDL_Event turn{};
  turn.type = SDL_MOUSEMOTION;
  turn.motion.x = 640;
  turn.motion.y = 360;
  turn.motion.xrel = 2;  // 0.2 degrees a frame: circles of about 29 m
  const double step = 0.02;
  for (int i = 0; i < 100; ++i) {
    input.HandleSdlEvent(turn);
    runtime.Frame(input.FrameTime(step));
  }
  bench::AllocationScope allocations;
  for (auto _ : state) {
    input.HandleSdlEvent(turn);
    runtime.Frame(input.FrameTime(step));
  }
  allocations.Report(state);
  float speed = 0;
  for (const auto* w : walkers) speed += w->CharacterController->Velocity().Magnitude();
  state.counters["mean_speed"] = speed / static_cast<float>(count);
  state.counters["per_walker_us"] = bench::PerUnitMicroseconds(count);
  runtime.RemoveSystem(&input);
  engine::log::SetEcho(true);
}

}  // namespace

BENCHMARK(OnFoot_Walk)->Name("OnFoot/Walk")->Arg(1)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);
