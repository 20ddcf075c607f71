#pragma once
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Text.h"
#include "foundation/IRaceStandings.h"
#include "game/InitializePlayer.h"

namespace Zavrin {

// The race readout beside the dashboard: position, lap and lap time of the player's car, from the
// race's standings. Hidden (its group off) while no race counts the car.
class RaceStateUI : public InitializePlayer {
 public:
  engine::Ref<engine::SceneObject> RaceStateGO;  // the group shown during a race
  engine::Ref<engine::Text> PositionText;        // "2/4"
  engine::Ref<engine::Text> LapText;             // "Lap 1/3"
  engine::Ref<engine::Text> LapTimeText;         // "0:42.3"

  void PerFrame() override;

  static void Describe(engine::TypeBuilder<RaceStateUI>& t) {
    t.Field("RaceStateGO", &RaceStateUI::RaceStateGO)
        .Field("PositionText", &RaceStateUI::PositionText)
        .Field("LapText", &RaceStateUI::LapText)
        .Field("LapTimeText", &RaceStateUI::LapTimeText);
  }

 private:
  void Show(bool racing);
  RaceStanding shown_{-1, -1, -1, -1, -1};
  int shownTenths_ = -1;
  char buffer_[32] = {};
};

}  // namespace Zavrin
