#pragma once
#include <vector>

#include "damage/DamageableObject.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"

namespace Zavrin {

// A window or any glass piece: shows its glass while whole, broken glass (or nothing) once dead,
// with a burst of shards; restoring puts the glass back.
class GlassDO : public DamageableObject {
 public:
  engine::Ref<engine::Material> BrokenGlassMaterial;    // none: the whole part hides when broken
  engine::Ref<engine::ParticleSystem> ShardsParticles;  // kept switched off until the glass breaks
  int GlassMaterialIndex = 0;                           // the glass entry of the renderer's materials

  engine::MeshRenderer* Renderer() const { return renderer_.Get(); }
  std::vector<engine::Ref<engine::Material>>& Materials() { return materials_; }
  engine::Material* DefaultGlassMaterial() const { return defaultGlassMaterial_.Get(); }

  void InitDamageObject() override;
  void DoDeath() override;
  void RestoreObject() override;

  static void Describe(engine::TypeBuilder<GlassDO>& t) {
    t.Field("BrokenGlassMaterial", &GlassDO::BrokenGlassMaterial)
        .Field("ShardsParticles", &GlassDO::ShardsParticles)
        .Field("GlassMaterialIndex", &GlassDO::GlassMaterialIndex);
  }

 protected:
  // Puts `material` in the glass slot and hands the list back to the renderer.
  void SetGlassMaterial(engine::Material* material);

 private:
  engine::Ref<engine::MeshRenderer> renderer_;
  std::vector<engine::Ref<engine::Material>> materials_;
  engine::Ref<engine::Material> defaultGlassMaterial_;
};

}  // namespace Zavrin
