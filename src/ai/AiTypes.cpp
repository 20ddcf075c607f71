#include "ai/AiTypes.h"

#include "engine/core/TypeRegistry.h"

namespace Zavrin {

void RegisterAiTypes() { [[maybe_unused]] auto& types = engine::TypeRegistry::Global(); }

}  // namespace Zavrin
