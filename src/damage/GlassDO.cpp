/*
 * Swaps a window between whole and broken looks as it dies and is restored. Initialisation
 * remembers the renderer's materials and the whole glass; death and restoration then rewrite that
 * one slot, or toggle the renderer when no broken material is set.
 */
#include "damage/GlassDO.h"

namespace Zavrin {

void GlassDO::InitDamageObject() {
  // A second run after a break would read the broken material back from the renderer and remember
  // it as the whole glass.
  if (IsInited()) return;
  DamageableObject::InitDamageObject();
  if (engine::ParticleSystem* shards = ShardsParticles.Get()) shards->Owner().SetActive(false);
  renderer_ = GetComponent<engine::MeshRenderer>();
  if (engine::MeshRenderer* r = renderer_.Get()) {
    materials_ = r->materials;
    // A slot past the list has no glass to remember; the swaps below then leave the list alone.
    if (GlassMaterialIndex >= 0 && static_cast<size_t>(GlassMaterialIndex) < materials_.size())
      defaultGlassMaterial_ = materials_[static_cast<size_t>(GlassMaterialIndex)];
  }
}

void GlassDO::SetGlassMaterial(engine::Material* material) {
  engine::MeshRenderer* r = renderer_.Get();
  if (!r || GlassMaterialIndex < 0 || static_cast<size_t>(GlassMaterialIndex) >= materials_.size()) return;
  materials_[static_cast<size_t>(GlassMaterialIndex)] = material;
  r->materials = materials_;  // same length: the renderer's list keeps its storage
}

void GlassDO::DoDeath() {
  if (engine::MeshRenderer* r = renderer_.Get()) {
    if (engine::Material* broken = BrokenGlassMaterial.Get())
      SetGlassMaterial(broken);
    else
      r->SetEnabled(false);
  }
  if (engine::ParticleSystem* shards = ShardsParticles.Get()) {
    shards->Owner().SetActive(true);
    shards->Play();
  }
}

void GlassDO::RestoreObject() {
  DamageableObject::RestoreObject();
  if (engine::MeshRenderer* r = renderer_.Get()) {
    // The same test as in DoDeath, so whichever change death made is the one undone;
    // BrokenGlassMaterial must not be set or cleared in between.
    if (BrokenGlassMaterial.Get())
      SetGlassMaterial(defaultGlassMaterial_.Get());
    else
      r->SetEnabled(true);
  }
  if (engine::ParticleSystem* shards = ShardsParticles.Get()) shards->Owner().SetActive(false);
}

}  // namespace Zavrin
