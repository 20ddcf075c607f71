#include "game/ParkedCarControl.h"

#include "engine/core/SceneObject.h"
#include "vehicles/CarController.h"

namespace Zavrin {

void ParkedCarControl::OnCreate() { car_ = GetComponent<CarController>(); }

bool ParkedCarControl::Rolling() const {
  const CarController* car = car_.Get();
  return car && car->CurrentSpeed() > kHandBrakeSpeed;
}

bool ParkedCarControl::BrakesWithTheAccelerator() const {
  // An automatic box in reverse takes the accelerator for its brake.
  const CarController* car = car_.Get();
  return car && car->Gearbox.AutomaticGearBox && car->CurrentGear() < 0;
}

float ParkedCarControl::Acceleration() const { return Rolling() && BrakesWithTheAccelerator() ? 1.0f : 0.0f; }

float ParkedCarControl::BrakeReverse() const {
  // The engine restarts in neutral, where the pedal engages reverse on an automatic box: that box
  // then brakes with the accelerator, and in neutral the pedal still brakes.
  return Rolling() && !BrakesWithTheAccelerator() ? 1.0f : 0.0f;
}

bool ParkedCarControl::HandBrake() const { return car_.Get() && !Rolling(); }

}  // namespace Zavrin
