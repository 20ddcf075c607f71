/*
 * Turns the speed and rev needles each frame by mapping the car's values linearly onto angles. The
 * car is looked up once in OnStart, and without one the whole object is destroyed.
 */
#include "effects/DashboardInsideCar.h"

#include "engine/core/Log.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Runtime.h"
#include "foundation/MathExtentions.h"
#include "vehicles/CarController.h"

namespace Zavrin {

namespace {

void SetNeedle(engine::SceneObject* needle, float angle) {
  if (needle) needle->SetLocalRotation(engine::Quaternion::Euler(0, 0, angle));
}

// A speed of 140 with MaxSpeed 280 gives 0.5, so the needle stands at 30 + 210 * 0.5 = 135
// degrees. Values beyond the maximum stop at the end angle.
float Share(float value, float max) { return max == 0 ? 0.0f : MathExtentions::Clamp(value / max, 0, 1); }

}  // namespace

void DashboardInsideCar::OnStart() {
  car_ = GetComponentInParent<CarController>();
  if (!car_.Get()) {
    engine::log::Error("Car in parent not found");
    GetRuntime().Destroy(&Owner());
  }
}

void DashboardInsideCar::PerFrame() {
  const CarController* car = car_.Get();
  if (!car || IsDead()) return;  // a broken dashboard keeps its needles where they were
  const float s = Share(car->CurrentSpeed(), MaxSpeed);
  SetNeedle(SpeedArrow.Get(), MinSpeedAngle + (MaxSpeedAngle - MinSpeedAngle) * s);
  const float r = Share(car->EngineRPM(), car->MaxRPM());
  SetNeedle(RPMArrow.Get(), MinRPMAngle + (MaxRPMAngle - MinRPMAngle) * r);
}

// Disabling returns both needles to rest.
void DashboardInsideCar::OnDisable() {
  SetNeedle(SpeedArrow.Get(), MinSpeedAngle);
  SetNeedle(RPMArrow.Get(), MinRPMAngle);
}

}  // namespace Zavrin
