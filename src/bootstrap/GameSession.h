#pragma once
// What the game (zavrin) and its headless runs (zavrin-sim run) start the same way: every type the
// content may name, the project's physics settings, and the services of one run around the runtime
// that calls them. Each program keeps only what is its own: the window and GL renderer, or the
// headless renderer; where scenes come from.
#include <memory>
#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/core/FileSystem.h"
#include "engine/core/Runtime.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/LocalAdvertService.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/platform/PreferenceSystem.h"
#include "tools/CarTelemetry.h"

namespace engine {
class FileAssetStore;
class RuntimeSystem;
}  // namespace engine

namespace Zavrin {

// The engine's and the game's types, then the layers that never meet and the gravity from the
// assets folder the content comes from.
void RegisterTypesAndLoadSettings(const std::string& assetsRoot);

// A scene file: a path on disk, else a path inside the assets folder; its assets come from `store`.
// False with the reason in `error` (the builder logs what is wrong inside the file).
bool LoadSceneFile(const std::string& scene, engine::Runtime& runtime, engine::FileAssetStore& store,
                   std::string& error);

// The services of one run. Members are in the order they must outlive each other: the runtime goes
// before the services it calls. The player's preferences become the current store.
class GameSession {
 public:
  // `preferenceFiles` is where the preferences are read and written (a replay passes one that
  // reads the player's file but never writes it).
  GameSession(const std::string& assetsRoot, std::unique_ptr<engine::AudioSystem> audio,
              engine::FileSystem& preferenceFiles = engine::FileSystem::Real());
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  // Input first in the frame (devices are read before anything runs), then the preferences' batched
  // writes, audio and the renderer.
  void AddSystems(engine::RuntimeSystem& renderer);
  // Once the scene is loaded: its physics world steps first, so each line shows the state after the
  // step. False with the reason when the file cannot be written.
  bool StartTelemetry(const std::string& path, std::string& error);
  // House adverts from the content's advert panel (kAdvertContent); without that file the game runs
  // without an advertising service. Call once the scene manager is set up.
  void InstallAdverts(engine::FileAssetStore& store);
  // The end of a run: the input recording and the telemetry are closed, the preferences written.
  void Finish();

  engine::PreferenceStore preferences;
  engine::PreferenceSystem preferenceSystem;
  engine::InputSystem input;
  std::unique_ptr<engine::AudioSystem> audio;
  engine::Runtime runtime;
  CarTelemetry telemetry;
  // After the runtime: the adverts on screen are scene objects it owns.
  std::unique_ptr<engine::LocalAdvertService> adverts;

  static constexpr const char* kAdvertContent = "templates/ui/Advert.json";
};

}  // namespace Zavrin
