#include "damage/GlassDO.h"

#include "damage/IDamageVehicle.h"
#include "engine/core/Log.h"

namespace Zavrin {

IDamageVehicle* GlassDO::NearestCarAbove() const {
  for (const engine::SceneObject* o = &Owner(); o; o = o->Parent())
    if (IDamageVehicle* vehicle = o->GetComponent<IDamageVehicle>(); vehicle && vehicle->DamageIsCar())
      return vehicle;
  return nullptr;
}

void GlassDO::InitDamageObject() {
  if (IsInited()) return;
  DamageableObject::InitDamageObject();
  if (engine::ParticleSystem* shards = ShardsParticles.Get()) shards->Owner().SetActive(false);
  renderer_ = GetComponent<engine::MeshRenderer>();
  vehicleSFX_ = nullptr;
  if (IDamageVehicle* car = NearestCarAbove()) vehicleSFX_ = car->DamageGlassShardsSound();
  materials_.clear();
  defaultGlassMaterial_ = nullptr;
  if (engine::MeshRenderer* renderer = renderer_.Get()) {
    materials_ = renderer->materials;
    if (GlassMaterialIndex >= 0 && GlassMaterialIndex < static_cast<int>(materials_.size()))
      defaultGlassMaterial_ = materials_[static_cast<size_t>(GlassMaterialIndex)];
    else
      engine::log::Error("[{}] GlassMaterialIndex {} is not one of its {} materials; the glass never changes",
                         Owner().Name(), GlassMaterialIndex, materials_.size());
  }
}

void GlassDO::SetGlassMaterial(engine::Material* material) {
  engine::MeshRenderer* renderer = renderer_.Get();
  if (!renderer) return;
  if (GlassMaterialIndex < 0 || GlassMaterialIndex >= static_cast<int>(materials_.size())) return;
  materials_[static_cast<size_t>(GlassMaterialIndex)] = material;
  renderer->materials = materials_;
}

void GlassDO::DoDeath() {
  if (engine::MeshRenderer* renderer = renderer_.Get()) {
    if (engine::Material* broken = BrokenGlassMaterial.Get())
      SetGlassMaterial(broken);
    else
      renderer->SetEnabled(false);
  }
  if (engine::ParticleSystem* shards = ShardsParticles.Get()) {
    shards->Owner().SetActive(true);
    shards->Play();
  }
  if (IGlassShardsSound* sound = vehicleSFX_.Get())
    sound->PlayGlassShards(SoundShardsType, Owner().Position());
}

void GlassDO::RestoreObject() {
  DamageableObject::RestoreObject();
  if (engine::MeshRenderer* renderer = renderer_.Get()) {
    if (BrokenGlassMaterial)
      SetGlassMaterial(defaultGlassMaterial_.Get());
    else
      renderer->SetEnabled(true);
  }
  if (engine::ParticleSystem* shards = ShardsParticles.Get()) shards->Owner().SetActive(false);
}

}  // namespace Zavrin
