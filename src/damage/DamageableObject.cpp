/*
 * Keeps a part's health and reports its changes. Creation records the starting health, which later
 * serves as the full value for the percentage and for restoring. A hit is clamped, subtracted and
 * announced before death is handled; a kill skips the clamp but ends in the same death step.
 */
#include "damage/DamageableObject.h"

#include <cmath>

#include "engine/core/Log.h"
#include "foundation/ActionExtentions.h"
#include "foundation/MathExtentions.h"

namespace Zavrin {

void DamageableObject::OnCreate() {
  InitDamageObject();
  localCenterPoint_ = CalculateLocalCenterPoint();
}

void DamageableObject::InitDamageObject() {
  // A second run would record already damaged health as the full value.
  if (isInited_) return;
  isInited_ = true;
  initHealth_ = Health;
  healthPercent_ = 1;
}

engine::MeshFilter* DamageableObject::MeshFilter() {
  // The flag is set even when no mesh filter is found, so a part without one is searched only
  // once.
  if (!meshLookedUp_) {
    meshLookedUp_ = true;
    meshFilter_ = GetComponent<engine::MeshFilter>();
  }
  return meshFilter_.Get();
}

float DamageableObject::GetClampedDamage(float damage) const {
  return MathExtentions::Clamp(damage, 0, MaxDamage);
}

void DamageableObject::SetDamage(float damage) {
  if (std::isnan(damage)) {
    // A broken hit would poison the health for good; it is dropped instead.
    engine::log::Error("[{}] damage that is not a number was ignored", Owner().Name());
    return;
  }
  damage = GetClampedDamage(damage);
  if (Health <= 0) return;  // a dead part takes no damage
  Health -= damage;
  healthPercent_ = initHealth_ > 0 ? MathExtentions::Clamp(Health / initHealth_, 0, 1) : 0;
  // Listeners get the clamped hit, not the health that was left: a hit of 30 on health 10 reports
  // -30 and leaves -20.
  ActionExtentions::SafeInvoke(OnChangeHealthAction, -damage);
  if (Health <= 0) Death();
}

void DamageableObject::Kill() {
  if (Health <= 0) return;
  ActionExtentions::SafeInvoke(OnChangeHealthAction, -Health);  // listeners still see the old values
  healthPercent_ = 0;
  Health = 0;
  Death();
}

void DamageableObject::Death() {
  // Listeners hear of the death before the subclass hook runs.
  ActionExtentions::SafeInvoke(OnDeathAction);
  DoDeath();
}

void DamageableObject::RestoreObject() {
  // Measured from the real value, even below zero: from -20 back to 100 reports 120.
  const float difference = initHealth_ - Health;
  if (difference == 0) return;
  Health = initHealth_;
  healthPercent_ = 1;
  ActionExtentions::SafeInvoke(OnChangeHealthAction, difference);
}

engine::Vector3 DamageableObject::CalculateLocalCenterPoint() {
  if (LocalCenterPointIsCalculated) return localCenterPoint_;
  LocalCenterPointIsCalculated = true;
  engine::MeshFilter* filter = MeshFilter();
  const engine::Mesh* mesh = filter ? filter->SharedMesh() : nullptr;
  // Without readable vertices there is nothing to average: the centre stays at the origin.
  if (!mesh || !mesh->IsReadable() || mesh->VertexCount() == 0) return engine::Vector3::Zero();
  engine::Vector3 sum = engine::Vector3::Zero();
  for (const auto& v : mesh->Vertices()) sum = sum + v;
  return sum / static_cast<float>(mesh->VertexCount());
}

}  // namespace Zavrin
