#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

namespace Zavrin {

class VehicleController;

// A speed-dependent push on the vehicle above, placed on a child such as a spoiler: downforce along
// the child's down axis (a negative MaxUpForce) and thrust along its forward axis, growing linearly
// with speed up to MaxSpeed.
class AerodynamicForce : public engine::Component {
 public:
  float MaxForvardForce = 0;  // N along the local forward axis at MaxSpeed
  float MaxUpForce = -1000;   // N along the local up axis at MaxSpeed; negative presses down
  float MaxSpeed = 100;       // m/s of full force

  VehicleController* Vehicle() const;
  // The force of this step in world space, for the vehicle's present speed.
  engine::Vector3 CurrentForce() const;

  void OnStart() override;
  void PerPhysicsStep() override;

  static void Describe(engine::TypeBuilder<AerodynamicForce>& t) {
    t.Field("MaxForvardForce", &AerodynamicForce::MaxForvardForce)
        .Field("MaxUpForce", &AerodynamicForce::MaxUpForce)
        .Field("MaxSpeed", &AerodynamicForce::MaxSpeed);
  }

 private:
  engine::Ref<engine::Component> vehicle_;
};

}  // namespace Zavrin
