/*
 * Enters the renderer's assets and components in the global type registry, each under a fixed
 * string name, and then registers the file loaders for meshes and images. A new component class
 * needs its own line in this function, or the function will not make it known to the registry.
 */
#include "engine/render/RenderTypes.h"

#include "engine/core/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/FreeCamera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderAssetLoaders.h"
#include "engine/render/Texture.h"
#include "engine/render/TrailRenderer.h"
#include "engine/render/WorldText.h"

namespace engine {

void RegisterRenderTypes() {
  TypeRegistry& types = TypeRegistry::Global();
  types.AddAsset<Texture>("Texture");
  types.AddAsset<Material>("Material");
  types.AddComponent<MeshRenderer>("MeshRenderer");
  types.AddComponent<Camera>("Camera");
  types.AddComponent<Light>("Light");
  types.AddComponent<ParticleSystem>("ParticleSystem");
  types.AddComponent<TrailRenderer>("TrailRenderer");
  types.AddComponent<WorldText>("WorldText");
  types.AddComponent<FreeCamera>("FreeCamera");
  RegisterRenderAssetLoaders();
}

}  // namespace engine
