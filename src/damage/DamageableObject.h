#pragma once
#include <limits>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/MeshFilter.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Vector3.h"

namespace Zavrin {

// A part of a vehicle with its own health: the engine, a wheel, a lamp, a window, the dashboard.
// Takes damage clamped per hit, says how much health changed, dies once and can be restored.
class DamageableObject : public engine::Component {
 public:
  float Health = 100;  // the starting health; afterwards the current one (may go below 0)
  float MaxDamage = std::numeric_limits<float>::infinity();  // the most one hit can take

  engine::Event<float> OnChangeHealthAction;  // negative for damage, positive for restoration
  engine::Event<> OnDeathAction;

  bool IsInited() const { return isInited_; }
  float InitHealth() const { return initHealth_; }
  float HealthPercent() const { return healthPercent_; }
  bool IsDead() const { return Health <= 0; }
  engine::MeshFilter* MeshFilter();
  const engine::Vector3& LocalCenterPoint() const { return localCenterPoint_; }

  void OnCreate() override;
  virtual void InitDamageObject();
  virtual void SetDamage(float damage);
  virtual void DoDeath() {}
  virtual void RestoreObject();

  float GetClampedDamage(float damage) const;
  void Kill();
  engine::Vector3 CalculateLocalCenterPoint();

  static void Describe(engine::TypeBuilder<DamageableObject>& t) {
    t.Field("Health", &DamageableObject::Health).Field("MaxDamage", &DamageableObject::MaxDamage);
  }

 protected:
  float healthPercent_ = 0;

 private:
  void Death();

  bool isInited_ = false;
  float initHealth_ = 0;
  bool LocalCenterPointIsCalculated = false;
  bool meshLookedUp_ = false;
  engine::Ref<engine::MeshFilter> meshFilter_;
  engine::Vector3 localCenterPoint_ = engine::Vector3::Zero();
};

}  // namespace Zavrin
