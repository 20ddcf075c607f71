/*
 * Enters the foundation's asset classes and the SceneField record in the global type registry.
 * These are type names: "Settings" here names the class, while B::Settings looks up an asset by
 * the same word.
 */
#include "foundation/FoundationTypes.h"

#include "engine/core/TypeRegistry.h"
#include "foundation/GameSettings.h"
#include "foundation/LayerSettings.h"
#include "foundation/ResourcesSettings.h"
#include "foundation/SceneField.h"
#include "foundation/Settings.h"

namespace Zavrin {

void RegisterFoundationTypes() {
  auto& types = engine::TypeRegistry::Global();
  types.AddAsset<GameSettings>("GameSettings");
  types.AddAsset<ResourcesSettings>("ResourcesSettings");
  types.AddAsset<Settings>("Settings");
  types.AddAsset<LayerSettings>("LayerSettings");
  types.AddRecord<SceneField>("SceneField");
}

}  // namespace Zavrin
