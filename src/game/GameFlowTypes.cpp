/*
 * Connects the game's own classes to the engine and to the vehicle code at startup. The type
 * registry receives each component and record under a text name, and the car code receives a seat
 * object through which it reaches the player controller. The calls go one way, from a car through
 * the seat to the player controller, so the vehicle code needs no knowledge of that class.
 */
#include "game/GameFlowTypes.h"

#include "engine/core/TypeRegistry.h"
#include "game/ButtonActions.h"
#include "game/BuyCar.h"
#include "game/CarShowroom.h"
#include "game/CharacterInput.h"
#include "game/GameController.h"
#include "game/InitializePlayer.h"
#include "game/InterstitialAdController.h"
#include "game/Menu.h"
#include "game/MenuFocus.h"
#include "game/MovingPlatform.h"
#include "game/PausePanel.h"
#include "game/PauseTimer.h"
#include "game/PlayerController.h"
#include "game/ScoreManager.h"
#include "game/SimpleCharacterController.h"
#include "game/SoundControl.h"
#include "game/SpawnCar.h"
#include "game/overlay/Menu.h"
#include "vehicles/CarController.h"

namespace Zavrin {

namespace {
// The player's seat in every car: the player controller binds to the car and lets go of it.
class PlayerControllerSeat final : public PlayerSeat {
 public:
  void EnterInCar(CarController& car) override {
    if (PlayerController* player = PlayerController::GetOrCreatePlayerController()) player->EnterInCar(&car);
  }
  // Entering may create the player controller, but leaving uses only an existing one: with no
  // controller there is nobody to take out of the car.
  void ExitFromCar() override {
    if (PlayerController* player = PlayerController::Instance()) player->ExitFromCar();
  }
};
}  // namespace

void RegisterGameFlowTypes() {
  // Static because the car code is handed its address, which must stay valid after this function
  // returns.
  static PlayerControllerSeat seat;
  CarController::SetPlayerSeat(&seat);
  [[maybe_unused]] auto& types = engine::TypeRegistry::Global();
  types.AddComponent<InitializePlayer>("InitializePlayer");
  // The second type argument names the base class, registered just above.
  types.AddComponent<PlayerController, InitializePlayer>("PlayerController");
  types.AddComponent<GameController>("GameController");
  types.AddComponent<MovingPlatform>("MovingPlatform");
  types.AddComponent<CharacterInput>("CharacterInput");
  types.AddComponent<SimpleCharacterController>("SimpleCharacterController");
  types.AddRecord<ButtonScene>("ButtonScene");
  // Two classes are called Menu. Inside this namespace the plain name means Zavrin::Menu, so it is
  // registered with a prefix to keep it apart from the global one below.
  types.AddComponent<Menu>("Zavrin.Menu");
  // The menu, shop and session components live outside the vehicle package.
  types.AddComponent<::Menu>("Menu");
  types.AddComponent<::BuyCar>("BuyCar");
  types.AddComponent<::SpawnCar>("SpawnCar");
  types.AddComponent<::ScoreManager>("ScoreManager");
  types.AddComponent<::SoundControl>("SoundControl");
  types.AddComponent<::PauseTimer>("PauseTimer");
  types.AddComponent<::PausePanel>("PausePanel");
  types.AddComponent<::InterstitialAdController>("InterstitialAdController");
  types.AddComponent<::CarShowroom>("CarShowroom");
  types.AddComponent<::MenuFocus>("MenuFocus");
  types.AddRecord<ButtonAction>("ButtonAction");
  types.AddComponent<::ButtonActions>("ButtonActions");
}

}  // namespace Zavrin
