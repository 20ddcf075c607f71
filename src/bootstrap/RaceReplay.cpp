/*
 * Records a running race, gives it a ghost of the best lap and checks a replayed race against its
 * recording. Follow looks for a newly running race, works out its track and car and hands over to
 * Attach, which makes the recorder, the ghost and a switched-off free camera. The reference to the
 * recorder is the state the rest share: SaveRace, PlayerFinished and Matches read it and report
 * failure when it is gone or has no car.
 */
#include "bootstrap/RaceReplay.h"

#include <fmt/format.h>

#include <cstring>
#include <nlohmann/json.hpp>

#include "ai/RaceStandings.h"
#include "engine/assets/FileAssetStore.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/render/FreeCamera.h"
#include "game/BestLaps.h"
#include "game/GameController.h"
#include "game/SpawnCar.h"

namespace Zavrin {

std::string PlayerCarTemplate(const std::string& sceneText) {
  // Parsing is set to allow comments and not to throw; broken text gives a value that is no
  // object, and so an empty name.
  const nlohmann::json doc = nlohmann::json::parse(sceneText, nullptr, false, true);
  if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) return {};
  for (const nlohmann::json& o : doc["objects"])
    if (o.is_object() && o.value("id", "") == "player") return o.value("template", "");
  return {};
}

bool RaceReplay::Attach(engine::Runtime& runtime, const Options& options, std::string& error) {
  engine::Scene& scene = runtime.ActiveScene();
  RaceStandings* standings = scene.FindObjectOfType<RaceStandings>();
  // Both the race and the player's car are checked before anything is created, so a failed call
  // adds no objects to the scene.
  if (!standings || !standings->Running()) {
    error = "no race in this scene";
    return false;
  }
  VehicleController* car = nullptr;
  if (const GameController* game = GameController::Instance()) car = game->PlayerCar1();
  if (!car) {
    error = "no player's car in this race";
    return false;
  }
  engine::SceneObject* holder = scene.CreateObject("Race Recorder");
  RaceRecorder* recorder = holder->AddComponent<RaceRecorder>();
  recorder->Standings = standings;
  recorder->Car = car;
  recorder->Track = options.track;
  recorder->CarName = options.car;
  if (recorder->CarName.empty()) {
    // The car the spawn point made from the player's choice is named by its template, as a scene's
    // own car is.
    const SpawnCar* spawn = scene.FindObjectOfType<SpawnCar>();
    // The spawn point's template names the car only if it made this very car; otherwise the car's
    // object name is used.
    const engine::Template* made =
        spawn && spawn->Spawned() == &car->Owner() ? spawn->SpawnedTemplate() : nullptr;
    recorder->CarName = made ? made->Path() : car->Owner().Name();
  }
  recorder->Seed = options.seed;
  if (engine::InputSystem* input = options.input)
    recorder->InputSoFar = [input] {
      // The recorder keeps the input system's bare pointer, so that system must live as long as
      // this can be called.
      std::string text;
      input->RecordedScript(text);
      return text;
    };
  recorder_ = recorder;

  GhostCar* ghost = GhostCar::Create(*car, standings);
  ghost_ = ghost;
  // Made in the game and in headless runs alike, so that both make the same objects.
  engine::SceneObject* eye = scene.CreateObject("Replay Free Camera");
  engine::Camera* camera = eye->AddComponent<engine::Camera>();
  camera->depth = 10;
  camera->farClip = 3000.0f;
  eye->AddComponent<engine::FreeCamera>();
  eye->SetActive(false);
  freeCamera_ = eye;
  // Without a data folder the ghost exists but gets no lap here, and BestLapFile is not set.
  if (options.dataFolder.empty()) return true;
  recorder->BestLapFile = BestLapPath(options.dataFolder, recorder->Track, recorder->CarName);
  ReplayFile best;
  std::string why;
  // A best lap that does not exist yet is normal and passes silently. It is told apart by the text
  // ": no such replay" in the reason, so that wording must stay in step with ReadReplay.
  if (ReadReplay(recorder->BestLapFile, recorder->Track, recorder->CarName, best, why)) {
    engine::log::Info("Ghost: the best lap, {:.3f} s, from {}", best.lapTime, recorder->BestLapFile);
    ghost->SetLap(std::move(best.poses));
  } else if (why.find(": no such replay") == std::string::npos) {
    // Refused, never misread: the race goes on without a ghost.
    engine::log::Error("Ghost: {}; racing without a ghost", why);
  }
  return true;
}

bool RaceReplay::Follow(engine::Runtime& runtime, const engine::SceneManager* scenes,
                        engine::FileAssetStore& store, const Options& base) {
  // The recorder goes with its scene: while it lives, this scene's race is followed already.
  if (recorder_.Get()) return false;
  engine::Scene& scene = runtime.ActiveScene();
  const RaceStandings* standings = scene.FindObjectOfType<RaceStandings>();
  if (!standings || !standings->Running()) return false;
  Options options = base;
  const int index = scene.BuildIndex();
  // With no scene manager, or an index outside the build list, the track given in base stays.
  if (scenes && index >= 0 && index < static_cast<int>(scenes->BuildList().size()))
    options.track = scenes->BuildList()[static_cast<size_t>(index)].path;
  std::string text, why;
  // The player's car named in the scene file overrides the one in base; an unreadable file or an
  // empty name leaves that as it was.
  if (store.ReadText(options.track, text, why))
    if (std::string car = PlayerCarTemplate(text); !car.empty()) options.car = car;
  if (!Attach(runtime, options, why)) {
    engine::log::Error("Replay: {}: {}; this race is not recorded", options.track, why);
    // Not again for this race: a recorder that records nothing marks it.
    recorder_ = scene.CreateObject("Race Recorder")->AddComponent<RaceRecorder>();
    return false;
  }
  return true;
}

bool RaceReplay::SaveRace(const std::string& path, const std::string& launchScene, std::string& error) const {
  const RaceRecorder* recorder = recorder_.Get();
  // The marker recorder that Follow leaves after a failed Attach has no car, so it is turned away
  // here.
  if (!recorder || !recorder->Car) {
    error = fmt::format("{}: no race was recorded", path);
    return false;
  }
  ReplayFile race = recorder->Race();
  // The saved race carries the launch scene as its track, in place of the one the recorder was
  // given.
  race.track = launchScene;
  return WriteReplay(path, race, error);
}

bool RaceReplay::PlayerFinished() const {
  const RaceRecorder* recorder = recorder_.Get();
  if (!recorder || !recorder->Standings || !recorder->Car) return false;
  for (const RaceStandings::Standing& s : recorder->Standings->Standings())
    if (s.Car.Get() == recorder->Car.Get()) return s.Finished;
  return false;
}

bool RaceReplay::Matches(const ReplayFile& recording, std::string& message) const {
  const RaceRecorder* recorder = recorder_.Get();
  if (!recorder || !recorder->Car) {
    message = "no race was played";
    return false;
  }
  const std::vector<ReplayPose>& mine = recorder->Poses();
  // Only the steps both have are compared, so a run that went on longer than the recording can
  // still match.
  const size_t both = std::min(mine.size(), recording.poses.size());
  for (size_t i = 0; i < both; ++i) {
    const ReplayPose& a = mine[i];
    const ReplayPose& b = recording.poses[i];
    // The seven numbers are copied into plain arrays so that memcmp sees them and nothing else of
    // the pose. Being bitwise, it tells 0.0 from -0.0, which == would not.
    const float x[7] = {a.position.x, a.position.y, a.position.z, a.rotation.x,
                        a.rotation.y, a.rotation.z, a.rotation.w};
    const float y[7] = {b.position.x, b.position.y, b.position.z, b.rotation.x,
                        b.rotation.y, b.rotation.z, b.rotation.w};
    if (std::memcmp(x, y, sizeof x) != 0) {
      message =
          fmt::format("step {} differs from the recording: ({}, {}, {}) where it was ({}, {}, {})", i + 1,
                      a.position.x, a.position.y, a.position.z, b.position.x, b.position.y, b.position.z);
      return false;
    }
  }
  // Without this, an empty recording would count as fully matched, zero steps of zero.
  if (both == 0) {
    message = "no steps to compare";
    return false;
  }
  message = fmt::format("{} steps of {} recorded, every pose bit-identical", both, recording.poses.size());
  // For 500 recorded poses, a run of 620 that agrees passes; one of 300 fails even though its
  // steps were identical, and the message gives both counts.
  return both == recording.poses.size();
}

}  // namespace Zavrin
