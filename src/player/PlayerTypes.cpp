#include "player/PlayerTypes.h"

#include "engine/core/TypeRegistry.h"

namespace Zavrin {

void RegisterPlayerTypes() { [[maybe_unused]] auto& types = engine::TypeRegistry::Global(); }

}  // namespace Zavrin
