/*
 * Fills the global type registry with the game's assets, records and components, then calls the
 * registration functions of the ai, game flow and player subsystems. A component derived from
 * another registered one names that base as a second template argument, and each base here is
 * registered before the types that name it.
 */
#include "foundation/GameTypes.h"

#include "ai/AiTypes.h"
#include "damage/DamageableObject.h"
#include "damage/MoveableDO.h"
#include "engine/core/TypeRegistry.h"
#include "foundation/GameSettings.h"
#include "foundation/LayerSettings.h"
#include "foundation/ResourcesSettings.h"
#include "foundation/SceneField.h"
#include "foundation/Settings.h"
#include "game/GameFlowTypes.h"
#include "ground/GroundDetection.h"
#include "ground/ObjectGroundEntity.h"
#include "ground/TerrainGroundEntity.h"
#include "player/PlayerTypes.h"
#include "vehicles/CarController.h"
#include "vehicles/EngineConfig.h"
#include "vehicles/GearboxConfig.h"
#include "vehicles/SteerConfig.h"
#include "vehicles/VehicleController.h"
#include "vehicles/Wheel.h"

namespace Zavrin {

void RegisterGameTypes() {
  static bool done = false;
  if (done) return;
  // Set before the work starts, so a nested call also returns at once. RegisterAiTypes has no such
  // guard of its own and relies on this one.
  done = true;
  auto& types = engine::TypeRegistry::Global();

  // Settings assets.
  types.AddAsset<GameSettings>("GameSettings");
  types.AddAsset<ResourcesSettings>("ResourcesSettings");
  types.AddAsset<Settings>("Settings");
  types.AddAsset<LayerSettings>("LayerSettings");
  // The same text stands in SceneField::kTypeName, so a rename has to change both.
  types.AddRecord<SceneField>("SceneField");

  // Ground surfaces.
  types.AddComponent<GroundDetection>("GroundDetection");
  types.AddComponent<IGroundEntity>("IGroundEntity");
  types.AddComponent<ObjectGroundEntity, IGroundEntity>("ObjectGroundEntity");
  types.AddComponent<TerrainGroundEntity, IGroundEntity>("TerrainGroundEntity");

  // Damage.
  types.AddComponent<DamageableObject>("DamageableObject");
  types.AddComponent<MoveableDO, DamageableObject>("MoveableDO");

  // Third link of a chain: Wheel names MoveableDO, which names DamageableObject above.
  types.AddComponent<Wheel, MoveableDO>("Wheel");
  types.AddComponent<VehicleController>("VehicleController");

  types.AddRecord<EngineConfig>(EngineConfig::kTypeName);
  types.AddRecord<GearboxConfig>(GearboxConfig::kTypeName);
  types.AddRecord<SteerConfig>(SteerConfig::kTypeName);
  types.AddComponent<CarController, VehicleController>("CarController");

  // Each later subsystem registers its own types.
  RegisterAiTypes();
  RegisterGameFlowTypes();
  RegisterPlayerTypes();
}

}  // namespace Zavrin
