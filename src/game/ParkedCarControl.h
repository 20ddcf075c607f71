#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "vehicles/ICarControl.h"

namespace Zavrin {

class CarController;

// The driver of a car the player has just left, for another car or on foot: the brake until it is
// nearly at rest, then the hand brake, and no pedal at a standstill (where an automatic box would set
// off in reverse). With its engine off the hand brake does the stopping.
class ParkedCarControl : public engine::Component, public ICarControl {
 public:
  static constexpr float kHandBrakeSpeed = 1.5f;  // m/s

  float Acceleration() const override;
  float BrakeReverse() const override;
  float Horizontal() const override { return 0; }
  float Pitch() const override { return 0; }
  bool HandBrake() const override;
  bool Boost() const override { return false; }

  void OnCreate() override;

  // Puts one in charge of `car`, unless a computer driver holds it (that one drives on).
  static void Park(CarController& car);

 private:
  bool Rolling() const;
  bool BrakesWithTheAccelerator() const;
  engine::Ref<CarController> car_;
};

}  // namespace Zavrin
