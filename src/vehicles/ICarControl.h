#pragma once

namespace Zavrin {

// What a car reads from its driver every physics step: the player's input or a computer driver.
// Implemented next to engine::Component by the components that drive a car. The car clamps what it
// reads to the ranges below and takes a value that is not a number as released (pedal 0, steering
// centred), so a broken driver can neither poison the car nor keep its throttle open.
class ICarControl {
 public:
  virtual ~ICarControl() = default;

  virtual float Acceleration() const = 0;  // throttle, normally 0..1
  virtual float BrakeReverse() const = 0;  // brake or reverse pedal, normally 0..1
  virtual float Horizontal() const = 0;    // steering -1..1, positive to the right
  virtual float Pitch() const = 0;         // -1..1, only the motorbike leans with it
  virtual bool HandBrake() const = 0;
  virtual bool Boost() const = 0;
};

}  // namespace Zavrin
