#pragma once
#include "engine/core/TypeRegistry.h"
#include "engine/core/Vector3.h"
#include "vehicles/Wheel.h"

namespace Zavrin {

// A motorbike wheel: its visual wheel only spins; the bike moves the forks to the wheel instead.
class BikeWheel : public Wheel {
 public:
  engine::Vector3 StartLocalPos = engine::Vector3::Zero();  // the visual wheel's, at start

  void OnStart() override;
  void LateFrame() override;
  void RestoreObject() override;
  void MoveObject(const engine::Vector3& damageVelocity) override;

  static void Describe(engine::TypeBuilder<BikeWheel>&) {}
};

}  // namespace Zavrin
