#include "game/GameFlowTypes.h"

#include "engine/core/TypeRegistry.h"

namespace Zavrin {

void RegisterGameFlowTypes() { [[maybe_unused]] auto& types = engine::TypeRegistry::Global(); }

}  // namespace Zavrin
