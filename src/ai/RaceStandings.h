#pragma once
#include <vector>

#include "ai/AIPath.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "foundation/IRaceStandings.h"
#include "vehicles/VehicleController.h"

namespace Zavrin {

// Laps, positions, lap times and the finishing order of a race round a looped path, counted from
// each car's progress along it. The HUD and the menus read it; nothing in it drives a car. While the
// race runs it is the current IRaceStandings, so the dashboard's race readout finds it.
class RaceStandings : public engine::Component, public IRaceStandings {
 public:
  engine::Ref<AIPath> Path;  // AIPath::FirstPath() when left empty
  int Laps = 3;
  // Every vehicle in the scene at start when left empty (and no spawn point brings one).
  std::vector<engine::Ref<VehicleController>> Cars;
  // Start points a car is created under as the scene loads (the player's chosen car): the vehicle
  // below each races too, ahead of Cars in the standings' order.
  std::vector<engine::Ref<engine::SceneObject>> SpawnPoints;

  struct Standing {
    engine::Ref<VehicleController> Car;
    float Progress = 0;      // metres along the path, only ever growing
    float RaceDistance = 0;  // metres past the start line, negative on the grid behind it
    int LapsDone = 0;
    int Position = 0;         // 1 leads
    double LapStartTime = 0;  // race time the current lap began
    std::vector<float> LapTimes;
    bool Finished = false;
    double FinishTime = 0;  // race time it completed its last lap
  };

  bool Running() const { return running_; }
  // Seconds since the start.
  double RaceTime() const;
  // In the order of Cars.
  const std::vector<Standing>& Standings() const { return standings_; }
  // The standing at a position (1 leads), or null.
  const Standing* AtPosition(int position) const;
  // The Standings() indices of the cars that finished, first first.
  const std::vector<int>& FinishingOrder() const { return finishingOrder_; }
  bool AllFinished() const { return !standings_.empty() && finishingOrder_.size() == standings_.size(); }
  // How often any two cars swapped places since the start.
  int PositionChanges() const { return positionChanges_; }

  // The car's place, lap and lap time; false for a car that is not in the race.
  bool TryGetStanding(const engine::SceneObject& car, RaceStanding& standing) const override;

  void OnStart() override;
  void PerPhysicsStep() override;
  void OnDestroy() override;

  static void Describe(engine::TypeBuilder<RaceStandings>& t) {
    t.Field("Path", &RaceStandings::Path)
        .Field("Laps", &RaceStandings::Laps)
        .Field("Cars", &RaceStandings::Cars)
        .Field("SpawnPoints", &RaceStandings::SpawnPoints);
  }

 private:
  void Track(Standing& s, AIPath& path);
  void Rank();
  void StopBeingCurrent();

  bool running_ = false;
  double startTime_ = 0;
  std::vector<Standing> standings_;
  std::vector<int> order_;  // indices by position
  std::vector<int> finishingOrder_;
  int positionChanges_ = 0;
};

}  // namespace Zavrin
