#pragma once
#include "damage/DamageableObject.h"

namespace Zavrin {

// A part that damage pushes out of place; restoring puts it back.
class MoveableDO : public DamageableObject {
 public:
  engine::Vector3 InitialPos = engine::Vector3::Zero();  // local position at creation

  void OnCreate() override {
    DamageableObject::OnCreate();
    InitialPos = Owner().LocalPosition();
  }
  virtual void MoveObject(const engine::Vector3& damageVelocity) {
    Owner().SetLocalPosition(Owner().LocalPosition() + damageVelocity);
  }
  void RestoreObject() override {
    DamageableObject::RestoreObject();
    Owner().SetLocalPosition(InitialPos);
  }

  static void Describe(engine::TypeBuilder<MoveableDO>& t) { t.Field("InitialPos", &MoveableDO::InitialPos); }
};

}  // namespace Zavrin
