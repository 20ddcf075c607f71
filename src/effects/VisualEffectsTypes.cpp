/*
 * Registers the visual effect components with the global type registry under fixed names.
 * CollissionParticles goes in as a record instead: VehicleVFX holds a list of them by value in one
 * of its described fields.
 */
#include "effects/VisualEffectsTypes.h"

#include "damage/GlassDO.h"
#include "effects/CarLighting.h"
#include "effects/CarVFX.h"
#include "effects/CollissionParticles.h"
#include "effects/DashboardInsideCar.h"
#include "effects/LightObject.h"
#include "effects/VehicleVFX.h"
#include "engine/core/TypeRegistry.h"

namespace Zavrin {

void RegisterVisualEffectsTypes() {
  auto& types = engine::TypeRegistry::Global();
  types.AddComponent<LightObject, GlassDO>("LightObject");
  types.AddComponent<CarLighting>("CarLighting");
  types.AddComponent<DashboardInsideCar, DamageableObject>("DashboardInsideCar");
  types.AddRecord<CollissionParticles>(CollissionParticles::kTypeName);
  types.AddComponent<VehicleVFX>("VehicleVFX");
  types.AddComponent<CarVFX, VehicleVFX>("CarVFX");
}

}  // namespace Zavrin
