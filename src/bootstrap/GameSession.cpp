/*
 * Starts and ends what one run of the game needs around its runtime: types and settings, a scene,
 * the per-frame systems, telemetry and adverts. The session owns most of these services and hands
 * the runtime plain pointers to them, so they have to stay alive while it uses them. Finish closes
 * the recordings and writes the preferences.
 */
#include "bootstrap/GameSession.h"

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "bootstrap/GameTypes.h"
#include "engine/assets/FileAssetStore.h"
#include "engine/assets/SceneBuilder.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/input/InputMap.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/platform/EngineTypes.h"

namespace Zavrin {

void RegisterTypesAndLoadSettings(const std::string& assetsRoot) {
  engine::RegisterEngineTypes();
  RegisterGameTypes();
  engine::PhysicsSettings::LoadProject(assetsRoot);
}

bool LoadSceneFile(const std::string& scene, engine::Runtime& runtime, engine::FileAssetStore& store,
                   std::string& error) {
  std::string text;
  std::error_code ec;
  // The error code overload makes a failed disk lookup count as no file, so the asset store is
  // tried instead of an exception being thrown.
  if (std::filesystem::is_regular_file(scene, ec)) {
    std::ifstream in(scene, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    text = bytes.str();
  } else if (!store.ReadText(scene, text, error)) {
    error = fmt::format("scene \"{}\": {}", scene, error);
    return false;
  }
  if (!engine::SceneBuilder::LoadText(runtime.ActiveScene(), scene, text, &store)) {
    error = fmt::format("scene \"{}\" is not a scene file (see above)", scene);
    return false;
  }
  // Reached only after a successful build, so a failed load is not reported as a loaded level.
  runtime.MarkLevelLoaded();
  return true;
}

GameSession::GameSession(const std::string& assetsRoot, std::unique_ptr<engine::AudioSystem> audioSystem,
                         engine::FileSystem& preferenceFiles)
    : preferences(engine::PreferenceStore::DefaultPath(), preferenceFiles),
      preferenceSystem(preferences),
      input(engine::InputMap::Load(assetsRoot + "/input.json")),
      audio(std::move(audioSystem)),
      telemetry(runtime) {
  // The current store is a pointer to this session's member, valid only as long as the session
  // lives.
  engine::PreferenceStore::SetCurrent(&preferences);
}

void GameSession::AddSystems(engine::RuntimeSystem& renderer) {
  runtime.AddSystem(&input);
  runtime.AddSystem(&preferenceSystem);
  runtime.AddSystem(audio.get());
  // The renderer belongs to the caller and must outlive its use by the runtime.
  runtime.AddSystem(&renderer);
}

bool GameSession::StartTelemetry(const std::string& path, std::string& error) {
  if (!telemetry.Open(path, error)) return false;
  runtime.AddSystem(&telemetry);
  return true;
}

void GameSession::InstallAdverts(engine::FileAssetStore& store) {
  if (!std::filesystem::exists(std::filesystem::path(store.Root()) / kAdvertContent)) {
    engine::log::Info("zavrin: no advert panel ({}); adverts are off", kAdvertContent);
    return;
  }
  const engine::Template* content =
      static_cast<engine::AssetStore&>(store).Load<engine::Template>(kAdvertContent);
  if (!content) return;  // the loader said why
  adverts = std::make_unique<engine::LocalAdvertService>(runtime);
  adverts->SetContent(content);
}

void GameSession::Finish() {
  input.StopRecording();
  // Taken out of the runtime before the file is closed, so no later step reaches closed telemetry.
  runtime.RemoveSystem(&telemetry);
  telemetry.Close();
  preferences.Flush();
}

}  // namespace Zavrin
