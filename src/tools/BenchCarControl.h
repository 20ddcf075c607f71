#pragma once
#include "engine/core/Component.h"
#include "vehicles/ICarControl.h"

namespace Zavrin {

// The driver of the car test bench and the car benchmark: a script sets the six values every step.
class BenchCarControl : public engine::Component, public ICarControl {
 public:
  float acceleration = 0;
  float brakeReverse = 0;
  float horizontal = 0;
  bool handBrake = false;
  bool boost = false;

  float Acceleration() const override { return acceleration; }
  float BrakeReverse() const override { return brakeReverse; }
  float Horizontal() const override { return horizontal; }
  float Pitch() const override { return 0; }
  bool HandBrake() const override { return handBrake; }
  bool Boost() const override { return boost; }
};

}  // namespace Zavrin
