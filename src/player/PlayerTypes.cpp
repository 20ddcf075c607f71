/*
 * Adds two components, both paired with InitializePlayer, and one record to the global type
 * registry.
 */
#include "player/PlayerTypes.h"

#include "engine/core/TypeRegistry.h"
#include "player/CameraController.h"
#include "player/CameraPreset.h"
#include "player/CarControllerInput.h"

namespace Zavrin {

void RegisterPlayerTypes() {
  [[maybe_unused]] auto& types = engine::TypeRegistry::Global();
  types.AddComponent<CarControllerInput, InitializePlayer>("CarControllerInput");
  // The name comes from the type's own constant, not a literal here.
  types.AddRecord<CameraPreset>(CameraPreset::kTypeName);
  types.AddComponent<CameraController, InitializePlayer>("CameraController");
}

}  // namespace Zavrin
