#pragma once
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Text.h"
#include "foundation/Singleton.h"
#include "game/InitializePlayer.h"
#include "vehicles/CarController.h"
#include "vehicles/VehicleController.h"

namespace Zavrin {

// The scene's game flow: gathers the cars, binds the player to one of them, and carries the
// in-game commands (next car, time scale, restart).
class GameController : public Singleton<GameController> {
 public:
  engine::Ref<engine::Text> TimeScaleText;  // optional; hidden at start
  // Filled from the objects tagged "Respawn" when left empty.
  std::vector<engine::Ref<engine::SceneObject>> StartPositions;
  std::vector<engine::Ref<CarController>> AllCars;
  bool m_SplitScreen = false;  // has no effect: see SplitScreen()

  InitializePlayer* Player1() const { return player1_.Get(); }
  InitializePlayer* Player2() const { return nullptr; }
  CarController* PlayerCar1() const { return playerCar1_.Get(); }
  CarController* PlayerCar2() const { return nullptr; }
  std::vector<engine::Ref<VehicleController>> AllVehicles;

  // Neither input nor sound can serve a second player.
  static bool SplitScreen();

  void OnStart() override;

  // The player takes the next car of AllCars; the one left behind brakes to a stop, engine idling.
  void SetNextCar();
  void RestartScene();
  // Time scale kept within 0.1 .. 2.
  void ChangeTimeScale(float delta);

  static void Describe(engine::TypeBuilder<GameController>& t) {
    DescribeSingleton(t);
    t.Field("TimeScaleText", &GameController::TimeScaleText)
        .Field("StartPositions", &GameController::StartPositions)
        .Field("AllCars", &GameController::AllCars)
        .Field("m_SplitScreen", &GameController::m_SplitScreen);
  }

 private:
  void UpdateSelectedCars();
  // The car the player switched away from.
  void LeaveBehind(CarController& car);
  InitializePlayer* UpdateSelectedCar(InitializePlayer* player, CarController* car);

  engine::Ref<InitializePlayer> player1_;
  engine::Ref<CarController> playerCar1_;
};

}  // namespace Zavrin
