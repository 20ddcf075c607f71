#include "engine/platform/EngineTypes.h"

#include "engine/assets/AssetTypes.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

void RegisterEngineTypes() {
  RegisterAssetTypes();
  RegisterPhysicsTypes();
}

}  // namespace engine
