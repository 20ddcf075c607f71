#include "game/GameFlowTypes.h"

#include "engine/core/TypeRegistry.h"
#include "game/ButtonActions.h"
#include "game/BuyCar.h"
#include "game/CarShowroom.h"
#include "game/GameController.h"
#include "game/InitializePlayer.h"
#include "game/InterstitialAdController.h"
#include "game/Menu.h"
#include "game/MenuFocus.h"
#include "game/MovingPlatform.h"
#include "game/PauseTimer.h"
#include "game/PlayerController.h"
#include "game/ScoreManager.h"
#include "game/SoundControl.h"
#include "game/SpawnCar.h"
#include "game/overlay/Menu.h"

namespace Zavrin {

void RegisterGameFlowTypes() {
  [[maybe_unused]] auto& types = engine::TypeRegistry::Global();
  types.AddComponent<InitializePlayer>("InitializePlayer");
  types.AddComponent<PlayerController, InitializePlayer>("PlayerController");
  types.AddComponent<GameController>("GameController");
  types.AddComponent<MovingPlatform>("MovingPlatform");
  types.AddRecord<ButtonScene>("ButtonScene");
  types.AddComponent<Menu>("Zavrin.Menu");
  // The menu, shop and session components live outside the vehicle package.
  types.AddComponent<::Menu>("Menu");
  types.AddComponent<::BuyCar>("BuyCar");
  types.AddComponent<::SpawnCar>("SpawnCar");
  types.AddComponent<::ScoreManager>("ScoreManager");
  types.AddComponent<::SoundControl>("SoundControl");
  types.AddComponent<::PauseTimer>("PauseTimer");
  types.AddComponent<::InterstitialAdController>("InterstitialAdController");
  types.AddComponent<::CarShowroom>("CarShowroom");
  types.AddComponent<::MenuFocus>("MenuFocus");
  types.AddRecord<ButtonAction>("ButtonAction");
  types.AddComponent<::ButtonActions>("ButtonActions");
}

}  // namespace Zavrin
