#pragma once
// How a surface looks: a simple lit model (base colour and optional texture, roughness, metalness)
// plus emission. Transparent materials (glass) are blended and drawn after the opaque ones, back to
// front. Materials are shared assets: per-object tweaks go through MeshRenderer overrides instead.
#include "engine/core/Asset.h"
#include "engine/core/Color.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Texture.h"

namespace engine {

class Material : public Asset {
 public:
  Color baseColor = Color::White();  // alpha is the opacity of transparent materials
  Ref<Texture> baseColorTexture;     // multiplied with baseColor; none means plain colour
  float roughness = 0.6f;            // 0 mirror-like highlight .. 1 matte
  float metalness = 0.0f;            // 0 plastic/paint .. 1 metal (tints the highlight)
  Color emission = Color::Black();   // added light, not affected by lighting
  bool transparent = false;
  bool doubleSided = false;
  // Metres one repeat of the texture covers, taken from the world position (ground, walls); 0 uses
  // the mesh's own UVs.
  float worldUvScale = 0.0f;

  static void Describe(TypeBuilder<Material>& t) {
    t.Field("baseColor", &Material::baseColor)
        .Field("baseColorTexture", &Material::baseColorTexture)
        .Field("roughness", &Material::roughness)
        .Field("metalness", &Material::metalness)
        .Field("emission", &Material::emission)
        .Field("transparent", &Material::transparent)
        .Field("doubleSided", &Material::doubleSided)
        .Field("worldUvScale", &Material::worldUvScale);
  }
};

}  // namespace engine
