#include "damage/DamageTypes.h"

#include "damage/DamageableObject.h"
#include "damage/DetachableObject.h"
#include "damage/GlassDO.h"
#include "damage/MoveableDO.h"
#include "damage/VehicleDamageController.h"
#include "engine/core/TypeRegistry.h"

namespace Zavrin {

void RegisterDamageTypes() {
  auto& types = engine::TypeRegistry::Global();
  types.AddComponent<DamageableObject>("DamageableObject");
  types.AddComponent<MoveableDO, DamageableObject>("MoveableDO");
  types.AddComponent<DetachableObject>("DetachableObject");
  types.AddComponent<GlassDO, DamageableObject>("GlassDO");
  types.AddComponent<VehicleDamageController>("VehicleDamageController");
}

}  // namespace Zavrin
