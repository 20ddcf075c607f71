#pragma once
// The motorbike built from its parameters: frame with tank, seat, engine and exhaust; the front fork
// and the handlebar on the steering axis; the swing arm under its pivot object; two wheels on
// WheelColliders; a seated rider; head and tail lamps; and its template. Frame: origin on the ground
// at the middle of the wheelbase, +z forward. Every piece that moves on its own is its own mesh with
// its origin where its object sits.
#include "bikegen/BikeParams.h"
#include "bikegen/GeneratedVehicle.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"

namespace bikegen {

class MotorbikeModel {
 public:
  explicit MotorbikeModel(const BikeParams& params);

  GeneratedVehicle Build() const;

  // Resting wheel centres and the pivots the moving pieces turn about (bike frame).
  engine::Vector3 FrontAxle() const;
  engine::Vector3 RearAxle() const;
  engine::Vector3 SteeringHead() const;  // the fork's origin, on the steering axis
  engine::Vector3 HandlebarClamp() const;
  engine::Vector3 SwingArmPivot() const;
  // Turns +y onto the steering axis (up and back by the rake).
  engine::Quaternion SteeringTilt() const;

 private:
  BikeParams p_;
};

}  // namespace bikegen
