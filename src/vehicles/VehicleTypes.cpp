/*
 * Enters the vehicle components and the plain configuration records in the global type registry
 * under string names, which is what lets other code look a type up by name and test whether a
 * component derives from it. Components go in with AddComponent, records with AddRecord under the
 * name held in their own kTypeName.
 */
#include "vehicles/VehicleTypes.h"

#include "damage/MoveableDO.h"
#include "engine/core/TypeRegistry.h"
#include "vehicles/AerodynamicForce.h"
#include "vehicles/BikeConfig.h"
#include "vehicles/BikeController.h"
#include "vehicles/BikeWheel.h"
#include "vehicles/CarController.h"
#include "vehicles/ConfigurableJointConfig.h"
#include "vehicles/EngineConfig.h"
#include "vehicles/GearboxConfig.h"
#include "vehicles/LookAtTransform.h"
#include "vehicles/MoveRB.h"
#include "vehicles/RotateRB.h"
#include "vehicles/SetCOMRB.h"
#include "vehicles/SteerConfig.h"
#include "vehicles/TrailerController.h"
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
  // The second template argument names the registered base. The bases registered in this function
  // come before the types built on them: VehicleController, then CarController, then
  // BikeController, and Wheel before BikeWheel.
  types.AddComponent<CarController, VehicleController>("CarController");
  types.AddRecord<ConfigurableJointConfig>(ConfigurableJointConfig::kTypeName);
  types.AddComponent<TrailerController, VehicleController>("TrailerController");
  types.AddRecord<BikeConfig>(BikeConfig::kTypeName);
  types.AddComponent<BikeController, CarController>("BikeController");
  types.AddComponent<BikeWheel, Wheel>("BikeWheel");
  types.AddComponent<AerodynamicForce>("AerodynamicForce");
  types.AddComponent<SetCOMRB>("SetCOMRB");
  types.AddComponent<MoveRB>("MoveRB");
  types.AddComponent<RotateRB>("RotateRB");
  types.AddComponent<LookAtTransform>("LookAtTransform");
}

}  // namespace Zavrin
