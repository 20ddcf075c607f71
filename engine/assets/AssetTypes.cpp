/*
 * Adds three asset types and one component to the global registry under the names content uses; a
 * static flag turns each later call into a no-op.
 */
#include "engine/assets/AssetTypes.h"

#include "engine/assets/CurveAsset.h"
#include "engine/assets/Template.h"
#include "engine/core/Mesh.h"
#include "engine/core/MeshFilter.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

void RegisterAssetTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  TypeRegistry& types = TypeRegistry::Global();
  types.AddAsset<Mesh>("Mesh");
  types.AddAsset<CurveAsset>("CurveAsset");
  types.AddAsset<Template>("Template");
  types.AddComponent<MeshFilter>("MeshFilter");
}

}  // namespace engine
