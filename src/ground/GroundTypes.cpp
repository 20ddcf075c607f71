/*
 * Enters the surface registry, the ground entity interface and its two kinds in the global type
 * registry, each under a string name.
 */
#include "ground/GroundTypes.h"

#include "engine/core/TypeRegistry.h"
#include "ground/GroundDetection.h"
#include "ground/IGroundEntity.h"
#include "ground/ObjectGroundEntity.h"
#include "ground/TerrainGroundEntity.h"

namespace Zavrin {

void RegisterGroundTypes() {
  auto& types = engine::TypeRegistry::Global();
  types.AddComponent<GroundDetection>("GroundDetection");
  types.AddComponent<IGroundEntity>("IGroundEntity");
  // The second type argument is the interface by which GroundDetection::GetGroundEntity searches
  // an object.
  types.AddComponent<ObjectGroundEntity, IGroundEntity>("ObjectGroundEntity");
  types.AddComponent<TerrainGroundEntity, IGroundEntity>("TerrainGroundEntity");
}

}  // namespace Zavrin
