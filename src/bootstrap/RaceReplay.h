#pragma once
// Replays and ghosts around a race, for the game and its headless runs alike. Once a race scene's
// first frame has run (the drivers and the standings have taken their places): records the player's
// race, keeps its best lap in the player's data folder, and races the best lap kept there as a ghost.
// Playing a replay back, the same objects are made but no lap is kept and no ghost is shown, and the
// poses are checked against the recording.
#include <cstdint>
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"
#include "engine/input/InputSystem.h"
#include "game/GhostCar.h"
#include "game/RaceRecorder.h"
#include "game/ReplayFile.h"

namespace engine {
class FileAssetStore;
class SceneManager;
}  // namespace engine

namespace Zavrin {

// The template of the scene's object with the local id "player", or empty.
std::string PlayerCarTemplate(const std::string& sceneText);

class RaceReplay {
 public:
  struct Options {
    std::string track;  // the scene, as loaded
    std::string car;    // the player's car's template
    uint64_t seed = 0;
    std::string dataFolder;                // where the best laps are kept; empty: none kept, no ghost
    engine::InputSystem* input = nullptr;  // whose recording the race keeps
  };

  // False (with the reason) when the scene has no race or no player's car; the game then runs
  // without replays.
  bool Attach(engine::Runtime& runtime, const Options& options, std::string& error);
  // Called after every frame: attaches to the active scene's race on the first frame it runs (a race
  // loaded at start or reached through the menus), the track its build-list path (else
  // `options.track`) and the car the template of its "player" object (else `options.car`). True on
  // the frame it attached. A race and its replay call it after the same frames, so both attach at
  // the same one.
  bool Follow(engine::Runtime& runtime, const engine::SceneManager* scenes, engine::FileAssetStore& store,
              const Options& options);
  bool Attached() const { return recorder_.Get() && recorder_->Car; }

  RaceRecorder* Recorder() const { return recorder_.Get(); }
  GhostCar* Ghost() const { return ghost_.Get(); }
  // A camera of its own for watching a replay (inactive; over the chase camera once active).
  engine::SceneObject* FreeCamera() const { return freeCamera_.Get(); }
  // The player's race so far as a replay file that plays from `launchScene`, the scene the run
  // started on (the input is recorded from there).
  bool SaveRace(const std::string& path, const std::string& launchScene, std::string& error) const;
  // The player's car has finished the race.
  bool PlayerFinished() const;

  // Compares the poses recorded so far with `recording`'s, bit for bit, over the steps both have.
  // The message says how many matched, or the first step that differs.
  bool Matches(const ReplayFile& recording, std::string& message) const;

 private:
  engine::Ref<RaceRecorder> recorder_;
  engine::Ref<GhostCar> ghost_;
  engine::Ref<engine::SceneObject> freeCamera_;
};

}  // namespace Zavrin
