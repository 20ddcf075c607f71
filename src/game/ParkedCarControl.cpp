#include "game/ParkedCarControl.h"

#include "ai/BaseAIControl.h"
#include "engine/core/SceneObject.h"
#include "vehicles/CarController.h"

namespace Zavrin {

void ParkedCarControl::OnCreate() { car_ = GetComponent<CarController>(); }

void ParkedCarControl::Park(CarController& car) {
  if (dynamic_cast<BaseAIControl*>(car.CarControl())) return;
  auto* driver = car.GetComponent<ParkedCarControl>();
  if (!driver) driver = car.Owner().AddComponent<ParkedCarControl>();
  car.SetCarControl(driver);
}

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

bool ParkedCarControl::HandBrake() const {
  // With its engine off (left on foot) the foot brake does nothing: the hand brake stops it.
  const CarController* car = car_.Get();
  return car && (!Rolling() || !car->EngineIsOn());
}

}  // namespace Zavrin
