#include "foundation/GameTypes.h"

#include "damage/DamageableObject.h"
#include "damage/MoveableDO.h"
#include "engine/core/TypeRegistry.h"
#include "foundation/GameSettings.h"
#include "foundation/LayerSettings.h"
#include "foundation/ResourcesSettings.h"
#include "foundation/SceneField.h"
#include "foundation/Settings.h"

namespace Zavrin {

void RegisterGameTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  auto& types = engine::TypeRegistry::Global();

  // Settings assets.
  types.AddAsset<GameSettings>("GameSettings");
  types.AddAsset<ResourcesSettings>("ResourcesSettings");
  types.AddAsset<Settings>("Settings");
  types.AddAsset<LayerSettings>("LayerSettings");
  types.AddRecord<SceneField>("SceneField");

  // Damage.
  types.AddComponent<DamageableObject>("DamageableObject");
  types.AddComponent<MoveableDO, DamageableObject>("MoveableDO");
}

}  // namespace Zavrin
