#pragma once
// Records the player's race: the car's pose after every physics step (what a replay is checked
// against, and what a ghost shows) and, at the end of every lap, offers the lap as the best lap of
// this track and car. The input that drove it is recorded by the input system; InputSoFar hands its
// text over.
#include <functional>
#include <string>
#include <vector>

#include "ai/RaceStandings.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/ReplayFile.h"
#include "vehicles/VehicleController.h"

namespace Zavrin {

class RaceRecorder : public engine::Component {
 public:
  engine::Ref<RaceStandings> Standings;
  engine::Ref<VehicleController> Car;
  std::string Track;    // the scene, as loaded
  std::string CarName;  // the car's template
  uint64_t Seed = 0;
  // Where this track and car keep their best lap; empty: laps are not kept (a replay playing).
  std::string BestLapFile;
  // The input recorded so far as script text, its end line included; none: laps keep no input.
  std::function<std::string()> InputSoFar;

  // Every pose since recording began, with the race's time and input so far.
  ReplayFile Race() const;
  const std::vector<ReplayPose>& Poses() const { return poses_; }
  // Laps completed and how many of them were kept as the best lap.
  int LapsDone() const { return lapsDone_; }
  int LapsKept() const { return lapsKept_; }

  void OnStart() override;
  void PerPhysicsStep() override;

 private:
  const RaceStandings::Standing* Find() const;

  std::vector<ReplayPose> poses_;
  size_t lapStart_ = 0;  // index of the current lap's first pose
  int lapsDone_ = 0;
  int lapsKept_ = 0;
};

}  // namespace Zavrin
