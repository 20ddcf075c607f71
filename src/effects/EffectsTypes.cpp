/*
 * Enters the sound types in the global type registry, the two VehicleSFX records first and then
 * the components, with CarSFX registered as derived from VehicleSFX.
 */
#include "effects/EffectsTypes.h"

#include "effects/CarSFX.h"
#include "effects/VehicleSFX.h"
#include "engine/core/TypeRegistry.h"

namespace Zavrin {

void RegisterEffectsTypes() {
  auto& types = engine::TypeRegistry::Global();
  types.AddRecord<VehicleSFX::ColissionEvent>(VehicleSFX::ColissionEvent::kTypeName);
  types.AddRecord<VehicleSFX::GroundSound>(VehicleSFX::GroundSound::kTypeName);
  types.AddComponent<VehicleSFX>("VehicleSFX");
  types.AddComponent<CarSFX, VehicleSFX>("CarSFX");
}

}  // namespace Zavrin
