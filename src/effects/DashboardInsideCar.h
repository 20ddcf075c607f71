#pragma once
#include "damage/DamageableObject.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "vehicles/CarController.h"

namespace Zavrin {

// The interior dashboard: its speed and rev needles follow the car until it is broken.
class DashboardInsideCar : public DamageableObject {
 public:
  engine::Ref<engine::SceneObject> SpeedArrow;
  float MaxSpeed = 280;      // the speed at the needle's end, in the car's m/s
  float MinSpeedAngle = 30;  // degrees about the needle's local z
  float MaxSpeedAngle = 240;
  engine::Ref<engine::SceneObject> RPMArrow;
  float MinRPMAngle = 30;
  float MaxRPMAngle = 240;

  CarController* Car() const { return car_.Get(); }

  void OnStart() override;
  void PerFrame() override;
  void OnDisable() override;

  static void Describe(engine::TypeBuilder<DashboardInsideCar>& t) {
    t.Field("SpeedArrow", &DashboardInsideCar::SpeedArrow)
        .Field("MaxSpeed", &DashboardInsideCar::MaxSpeed)
        .Field("MinSpeedAngle", &DashboardInsideCar::MinSpeedAngle)
        .Field("MaxSpeedAngle", &DashboardInsideCar::MaxSpeedAngle)
        .Field("RPMArrow", &DashboardInsideCar::RPMArrow)
        .Field("MinRPMAngle", &DashboardInsideCar::MinRPMAngle)
        .Field("MaxRPMAngle", &DashboardInsideCar::MaxRPMAngle);
  }

 private:
  engine::Ref<CarController> car_;
};

}  // namespace Zavrin
