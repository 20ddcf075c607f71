#include "game/GameFlowTypes.h"

#include "engine/core/TypeRegistry.h"
#include "game/CharacterInput.h"
#include "game/GameController.h"
#include "game/InitializePlayer.h"
#include "game/MovingPlatform.h"
#include "game/PlayerController.h"
#include "game/SimpleCharacterController.h"
#include "vehicles/CarController.h"

namespace Zavrin {

namespace {
// The player's seat in every car: the player controller binds to the car and lets go of it.
class PlayerControllerSeat final : public PlayerSeat {
 public:
  void EnterInCar(CarController& car) override {
    if (PlayerController* player = PlayerController::GetOrCreatePlayerController()) player->EnterInCar(&car);
  }
  void ExitFromCar() override {
    if (PlayerController* player = PlayerController::Instance()) player->ExitFromCar();
  }
};
}  // namespace

void RegisterGameFlowTypes() {
  static PlayerControllerSeat seat;
  CarController::SetPlayerSeat(&seat);
  [[maybe_unused]] auto& types = engine::TypeRegistry::Global();
  types.AddComponent<InitializePlayer>("InitializePlayer");
  types.AddComponent<PlayerController, InitializePlayer>("PlayerController");
  types.AddComponent<GameController>("GameController");
  types.AddComponent<MovingPlatform>("MovingPlatform");
  types.AddComponent<CharacterInput>("CharacterInput");
  types.AddComponent<SimpleCharacterController>("SimpleCharacterController");
}

}  // namespace Zavrin
