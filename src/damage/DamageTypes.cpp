/*
 * Registers the damageable part types by name, naming DamageableObject as the base of the other
 * two, which is itself registered first.
 */
#include "damage/DamageTypes.h"

#include "damage/DamageableObject.h"
#include "damage/GlassDO.h"
#include "damage/MoveableDO.h"
#include "engine/core/TypeRegistry.h"

namespace Zavrin {

void RegisterDamageTypes() {
  auto& types = engine::TypeRegistry::Global();
  types.AddComponent<DamageableObject>("DamageableObject");
  types.AddComponent<MoveableDO, DamageableObject>("MoveableDO");
  types.AddComponent<GlassDO, DamageableObject>("GlassDO");
}

}  // namespace Zavrin
