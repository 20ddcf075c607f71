#include "vehicles/VehicleTypes.h"

#include "damage/MoveableDO.h"
#include "engine/core/TypeRegistry.h"
#include "vehicles/CarController.h"
#include "vehicles/EngineConfig.h"
#include "vehicles/GearboxConfig.h"
#include "vehicles/SteerConfig.h"
#include "vehicles/VehicleController.h"
#include "vehicles/Wheel.h"

namespace Zavrin {

void RegisterVehicleTypes() {
  auto& types = engine::TypeRegistry::Global();
  types.AddComponent<Wheel, MoveableDO>("Wheel");
  types.AddComponent<VehicleController>("VehicleController");
  types.AddRecord<EngineConfig>(EngineConfig::kTypeName);
  types.AddRecord<GearboxConfig>(GearboxConfig::kTypeName);
  types.AddRecord<SteerConfig>(SteerConfig::kTypeName);
  types.AddComponent<CarController, VehicleController>("CarController");
}

}  // namespace Zavrin
