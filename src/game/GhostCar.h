#pragma once
// The best lap, driven again as a see-through car: it shows the recorded poses one physics step at a
// time, from the start of each of the player's laps. It has no body and no collider, so nothing
// meets it, and it is no vehicle, so the standings and the computer drivers never see it. Its look
// is the player's car's renderers, copied with see-through materials.
#include <memory>
#include <vector>

#include "ai/RaceStandings.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Material.h"
#include "game/ReplayFile.h"
#include "vehicles/VehicleController.h"

namespace Zavrin {

class GhostCar : public engine::Component {
 public:
  static constexpr float kOpacity = 0.35f;

  // Whose lap clock the ghost follows.
  engine::Ref<RaceStandings> Standings;
  engine::Ref<VehicleController> Car;

  // A ghost object in `car`'s scene looking like `car`. Without a lap it stays hidden, but it is
  // made all the same: a race makes the same objects whether or not a best lap was found, so the
  // ids of everything made after it (and with them the order of contacts) do not depend on it.
  static GhostCar* Create(VehicleController& car, RaceStandings* standings);

  void SetLap(std::vector<ReplayPose> lap);
  bool HasLap() const { return !lap_.empty(); }
  // The pose shown now, -1 when hidden.
  int Shown() const { return shown_; }

  void PerPhysicsStep() override;

 private:
  void Show(int index);

  std::vector<ReplayPose> lap_;
  std::vector<std::unique_ptr<engine::Material>> materials_;
  int step_ = 0;  // of the player's current lap
  int lapsDone_ = 0;
  int shown_ = -1;
};

}  // namespace Zavrin
