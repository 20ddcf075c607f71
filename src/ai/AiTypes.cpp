/*
 * Enters the driver-path types in the global type registry, records under their own kTypeName, the
 * asset and the components under names spelled out here.
 */
#include "ai/AiTypes.h"

#include "ai/AIPath.h"
#include "ai/AITrigger.h"
#include "ai/BaseAIConfig.h"
#include "ai/BaseAIConfigAsset.h"
#include "ai/WaypointData.h"
#include "engine/core/TypeRegistry.h"

namespace Zavrin {

void RegisterAiTypes() {
  auto& types = engine::TypeRegistry::Global();
  types.AddRecord<BaseAIConfig>(BaseAIConfig::kTypeName);
  types.AddAsset<BaseAIConfigAsset>("BaseAIConfigAsset");
  types.AddRecord<WaypointData>(WaypointData::kTypeName);
  types.AddComponent<AIPath>("AIPath");
  types.AddComponent<AITrigger>("AITrigger");
}

}  // namespace Zavrin
