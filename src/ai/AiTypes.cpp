/*
 * Enters the driver configurations, their assets, the path data and the driver components into the
 * global type registry. Each entry ties a C++ type to the name passed with it, and a second
 * template argument states the base type it extends. Bases are entered before the types that name
 * them.
 */
#include "ai/AiTypes.h"

#include "ai/AIPath.h"
#include "ai/AITrigger.h"
#include "ai/BaseAIConfig.h"
#include "ai/BaseAIConfigAsset.h"
#include "ai/BaseAIControl.h"
#include "ai/DriftAIConfig.h"
#include "ai/DriftAIConfigAsset.h"
#include "ai/DriftAIControl.h"
#include "ai/PositioningAIControl.h"
#include "ai/PursuitAIConfig.h"
#include "ai/PursuitAIConfigAsset.h"
#include "ai/PursuitAIControl.h"
#include "ai/RaceAIConfig.h"
#include "ai/RaceAIConfigAsset.h"
#include "ai/RaceAIControl.h"
#include "ai/RaceStandings.h"
#include "ai/WaypointData.h"
#include "engine/core/TypeRegistry.h"

namespace Zavrin {

void RegisterAiTypes() {
  auto& types = engine::TypeRegistry::Global();
  // Records take their name from the struct's own kTypeName, while assets and components spell
  // theirs out here.
  types.AddRecord<BaseAIConfig>(BaseAIConfig::kTypeName);
  types.AddAsset<BaseAIConfigAsset>("BaseAIConfigAsset");
  types.AddRecord<RaceAIConfig>(RaceAIConfig::kTypeName);
  types.AddRecord<DriftAIConfig>(DriftAIConfig::kTypeName);
  types.AddRecord<PursuitAIConfig>(PursuitAIConfig::kTypeName);
  types.AddAsset<RaceAIConfigAsset, BaseAIConfigAsset>("RaceAIConfigAsset");
  types.AddAsset<DriftAIConfigAsset, BaseAIConfigAsset>("DriftAIConfigAsset");
  types.AddAsset<PursuitAIConfigAsset, BaseAIConfigAsset>("PursuitAIConfigAsset");
  types.AddRecord<WaypointData>(WaypointData::kTypeName);
  types.AddComponent<AIPath>("AIPath");
  types.AddComponent<AITrigger>("AITrigger");
  types.AddComponent<BaseAIControl>("BaseAIControl");
  // The race and drift drivers extend this one, while the pursuit driver extends BaseAIControl
  // directly, so a new driver must name its immediate base.
  types.AddComponent<PositioningAIControl, BaseAIControl>("PositioningAIControl");
  types.AddComponent<RaceAIControl, PositioningAIControl>("RaceAIControl");
  types.AddComponent<DriftAIControl, PositioningAIControl>("DriftAIControl");
  types.AddComponent<PursuitAIControl, BaseAIControl>("PursuitAIControl");
  types.AddComponent<RaceStandings>("RaceStandings");
}

}  // namespace Zavrin
