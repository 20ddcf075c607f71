#pragma once
#include "damage/DamageableObject.h"
#include "engine/core/Ref.h"

namespace Zavrin {

// The strongest hit a part took during a physics step, applied once.
struct DamageableObjectData {
  engine::Ref<Zavrin::DamageableObject> DamageableObject;
  float Damage = 0;  // pending; 0 when nothing is pending

  DamageableObjectData() = default;
  explicit DamageableObjectData(Zavrin::DamageableObject* part) : DamageableObject(part) {}

  void TrySetMaxDamage(float damage) {
    if (damage > Damage) Damage = damage;
  }
  void ApplyDamage() {
    if (Damage > 0)
      if (Zavrin::DamageableObject* part = DamageableObject.Get()) part->SetDamage(Damage);
    Damage = 0;
  }
};

}  // namespace Zavrin
