#include "foundation/GameTypes.h"

#include "damage/DamageableObject.h"
#include "damage/MoveableDO.h"
#include "engine/core/TypeRegistry.h"
#include "foundation/GameSettings.h"
#include "foundation/LayerSettings.h"
#include "foundation/ResourcesSettings.h"
#include "foundation/SceneField.h"
#include "foundation/Settings.h"
#include "ground/GroundDetection.h"
#include "ground/ObjectGroundEntity.h"
#include "ground/TerrainGroundEntity.h"
// --- vehicle spine ---
#include "vehicles/VehicleController.h"
#include "vehicles/Wheel.h"
// --- end vehicle spine ---
// --- car ---
#include "vehicles/CarController.h"
#include "vehicles/EngineConfig.h"
#include "vehicles/GearboxConfig.h"
#include "vehicles/SteerConfig.h"
// --- end car ---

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

  // Ground surfaces.
  types.AddComponent<GroundDetection>("GroundDetection");
  types.AddComponent<IGroundEntity>("IGroundEntity");
  types.AddComponent<ObjectGroundEntity, IGroundEntity>("ObjectGroundEntity");
  types.AddComponent<TerrainGroundEntity, IGroundEntity>("TerrainGroundEntity");

  // Damage.
  types.AddComponent<DamageableObject>("DamageableObject");
  types.AddComponent<MoveableDO, DamageableObject>("MoveableDO");

  // --- vehicle spine ---
  types.AddComponent<Wheel, MoveableDO>("Wheel");
  types.AddComponent<VehicleController>("VehicleController");
  // --- end vehicle spine ---

  // --- car ---
  types.AddRecord<EngineConfig>(EngineConfig::kTypeName);
  types.AddRecord<GearboxConfig>(GearboxConfig::kTypeName);
  types.AddRecord<SteerConfig>(SteerConfig::kTypeName);
  types.AddComponent<CarController, VehicleController>("CarController");
  // --- end car ---
}

}  // namespace Zavrin
