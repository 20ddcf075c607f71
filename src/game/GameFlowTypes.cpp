/*
 * Adds the game-flow components to the global type registry under their names; PlayerController
 * also names InitializePlayer, its base class, which is registered before it.
 */
#include "game/GameFlowTypes.h"

#include "engine/core/TypeRegistry.h"
#include "game/GameController.h"
#include "game/InitializePlayer.h"
#include "game/MovingPlatform.h"
#include "game/PlayerController.h"

namespace Zavrin {

void RegisterGameFlowTypes() {
  [[maybe_unused]] auto& types = engine::TypeRegistry::Global();
  types.AddComponent<InitializePlayer>("InitializePlayer");
  types.AddComponent<PlayerController, InitializePlayer>("PlayerController");
  types.AddComponent<GameController>("GameController");
  types.AddComponent<MovingPlatform>("MovingPlatform");
}

}  // namespace Zavrin
