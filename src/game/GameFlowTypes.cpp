#include "game/GameFlowTypes.h"

#include "engine/core/TypeRegistry.h"
#include "game/MovingPlatform.h"

namespace Zavrin {

void RegisterGameFlowTypes() {
  auto& types = engine::TypeRegistry::Global();
  types.AddComponent<MovingPlatform>("MovingPlatform");
}

}  // namespace Zavrin
