#pragma once
#include <vector>

#include "damage/DamageableObject.h"
#include "damage/GlassShardsType.h"
#include "damage/IDamageVehicle.h"
#include "damage/IGlassShardsSound.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"

namespace Zavrin {

// A window or any glass piece: shows its glass while whole; once broken it shows broken glass (or
// vanishes), throws shards and asks the car for the shattering sound. Restoring puts the glass back.
class GlassDO : public DamageableObject {
 public:
  engine::Ref<engine::Material> BrokenGlassMaterial;    // without one the glass vanishes when broken
  engine::Ref<engine::ParticleSystem> ShardsParticles;  // kept inactive until the glass breaks
  int GlassMaterialIndex = 0;                           // the glass's slot in the renderer's materials
  GlassShardsType SoundShardsType = GlassShardsType::None;

  engine::MeshRenderer* Renderer() const { return renderer_.Get(); }
  std::vector<engine::Ref<engine::Material>>& Materials() { return materials_; }
  engine::Material* DefaultGlassMaterial() const { return defaultGlassMaterial_.Get(); }
  IGlassShardsSound* VehicleSFX() const { return vehicleSFX_.Get(); }

  void InitDamageObject() override;
  void DoDeath() override;
  void RestoreObject() override;

  static void Describe(engine::TypeBuilder<GlassDO>& t) {
    t.Field("BrokenGlassMaterial", &GlassDO::BrokenGlassMaterial)
        .Field("ShardsParticles", &GlassDO::ShardsParticles)
        .Field("GlassMaterialIndex", &GlassDO::GlassMaterialIndex)
        .Field("SoundShardsType", &GlassDO::SoundShardsType);
  }

 protected:
  // Puts `material` in the glass's slot and hands the list back to the renderer.
  void SetGlassMaterial(engine::Material* material);

 private:
  IDamageVehicle* NearestCarAbove() const;
  engine::Ref<engine::MeshRenderer> renderer_;
  std::vector<engine::Ref<engine::Material>> materials_;
  engine::Ref<engine::Material> defaultGlassMaterial_;
  engine::Ref<IGlassShardsSound> vehicleSFX_;
};

}  // namespace Zavrin
